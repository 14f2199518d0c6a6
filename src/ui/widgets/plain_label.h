#pragma once

#include <QLabel>

// A label for text that may come from outside (the back office, a failure's
// text, a typed value): always plain text, never read as markup or links.
class PlainLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PlainLabel(const QString &text = {}, QWidget *parent = nullptr);
    explicit PlainLabel(QWidget *parent) : PlainLabel(QString(), parent) {}
};
