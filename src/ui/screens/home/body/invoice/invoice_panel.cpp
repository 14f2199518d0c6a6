/*
 * Passes the parent to QWidget and adds nothing else.
 */
#include "ui/screens/home/body/invoice/invoice_panel.h"

InvoicePanel::InvoicePanel(QWidget *parent) : QWidget(parent) {}
