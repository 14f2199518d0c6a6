#include "ui/screens/home/body/invoice/invoice.h"

Invoice::Invoice(QWidget *parent) : QWidget(parent) {}
