#include "ui/screens/home/customer_pov.h"

#include <QLabel>
#include <QVBoxLayout>

CustomerPOV::CustomerPOV(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Customer POV"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
