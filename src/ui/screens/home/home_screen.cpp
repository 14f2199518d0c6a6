#include "ui/screens/home/home_screen.h"

#include <QLabel>
#include <QVBoxLayout>

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Zorvi POS"), this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(28);
    label->setFont(f);
    layout->addWidget(label);
}
