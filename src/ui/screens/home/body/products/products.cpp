#include "ui/screens/home/body/products/products.h"

Products::Products(QWidget *parent) : QWidget(parent) {}
