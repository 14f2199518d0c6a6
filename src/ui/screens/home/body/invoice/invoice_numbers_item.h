#pragma once

#include "ui/helper/rebuild.h"

namespace invoice_panel {

// A row of the totals block: the translated label, then the value text in a
// small box at the row's end.
class InvoiceNumbersItem : public BuildableWidget
{
    Q_OBJECT
public:
    InvoiceNumbersItem(const QString &labelKey, QWidget *parent = nullptr);

    const QString &labelKey() const { return _labelKey; }
    QString label() const;
    const QString &value() const { return _value; }
    void setValue(const QString &value);
    QRect valueRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    QFont valueFont() const;

    QString _labelKey;
    QString _value;
};

} // namespace invoice_panel
