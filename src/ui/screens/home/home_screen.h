#pragma once

#include <QWidget>

// Placeholder of the cashier's selling screen.
class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);
};
