#pragma once

#include "ui/helper/rebuild.h"

// Placeholder of the cashier's selling screen (route "/HomeScreen"): a bar
// with the theme and language switches over a sample of the shared widgets.
// The selling screen replaces it.
class HomeScreen : public BuildableWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

protected:
    void build() override;

private:
    QWidget *_bar = nullptr;
};
