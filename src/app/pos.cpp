#include "app/pos.h"

#include <QVBoxLayout>

#include "ui/screens/home/home_screen.h"

POS::POS(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HomeScreen(this));
}
