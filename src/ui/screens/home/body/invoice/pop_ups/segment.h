#pragma once

#include "ui/helper/rebuild.h"

class AppText;

// One labelled value of the product-information pop-up: a rounded box on the
// theme's primary colour with the translated caption at the start and the
// whole value at the end (the box widens for it).
class Segment : public BuildableWidget
{
    Q_OBJECT
public:
    Segment(const QString &value, const QString &labelKey, QWidget *parent = nullptr);

    QString caption() const;
    QString value() const;

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    AppText *_caption;
    AppText *_value;
};

// Builds one box (the context is the parent).
Segment *segment(QWidget *context, const QString &value, const QString &labelKey);
