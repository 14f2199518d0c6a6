#pragma once

#include <QColor>

#include "ui/helper/rebuild.h"

class AppText;

// One amount of the customer display's totals: a block of its colour with
// the translated label at the start and the value at the end, followed by
// "SAR" (fixed, whatever the store's currency; in Arabic letters on an Arabic
// display) or, for the count, "Items".
class CustomerTotalEntry : public BuildableWidget
{
    Q_OBJECT
public:
    CustomerTotalEntry(const QString &labelKey, const QColor &color, bool sar = true, QWidget *parent = nullptr);

    // The value's text; none shows "0.00" (or "0" for the count).
    void setValue(const std::optional<QString> &text);
    QString valueText() const;
    QString labelText() const;
    const QString &labelKey() const { return _labelKey; }

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString _labelKey;
    QColor _color;
    bool _sar;
    AppText *_label;
    AppText *_value;
};
