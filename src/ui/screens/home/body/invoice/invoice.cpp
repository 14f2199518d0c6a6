#include "ui/screens/home/body/invoice/invoice.h"

namespace invoice_panel {

Invoice::Invoice(QWidget *parent) : QWidget(parent) {}

} // namespace invoice_panel
