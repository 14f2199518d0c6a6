#pragma once

#include <QFuture>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"

class AppFormField;
class QWidget;

// The content of the price pop-up: one number field for the unit price of a
// product that has none. Only digits with one point can be typed, so a
// negative amount or text never gets in; an empty field or a price of 0 is
// refused with a notice and the pop-up stays open.
class PricePopUp : public BuildableWidget
{
    Q_OBJECT
public:
    explicit PricePopUp(QWidget *parent = nullptr);

    AppFormField *field() const { return _field; }
    // Checks the typed price: the accepted amount, or none after the notice
    // ("emptyPrice", "zeroPrice", "negativePrice").
    std::optional<double> submit();
    // What a submit by Enter does (the pop-up's confirm).
    void setOnSubmit(std::function<void()> onSubmit) { _onSubmit = std::move(onSubmit); }

private:
    AppFormField *_field;
    std::function<void()> _onSubmit;
};

// Asks for the unit price of a product whose price is 0. Completes with the
// accepted price, or nothing after "cancel" or when dismissed.
QFuture<std::optional<double>> addPrice(QWidget *context);
