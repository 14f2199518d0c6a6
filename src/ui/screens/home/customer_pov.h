#pragma once

#include <QWidget>

// Placeholder of the customer-display screen of the second process.
class CustomerPOV : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerPOV(QWidget *parent = nullptr);
};
