#pragma once

#include "ui/helper/rebuild.h"

class AppText;

namespace invoice_panel {

// A row of the sale summary: the translated label at the start and the
// value at the end.
class PreInvoiceInfo : public BuildableWidget
{
    Q_OBJECT
public:
    PreInvoiceInfo(const QString &labelKey, const QString &value, QWidget *parent = nullptr);

    AppText *label() const { return _label; }
    AppText *value() const { return _value; }

private:
    AppText *_label;
    AppText *_value;
};

} // namespace invoice_panel
