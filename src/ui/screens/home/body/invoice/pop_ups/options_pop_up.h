#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <optional>

#include "core/model/product.h"
#include "core/session/session.h"
#include "ui/helper/rebuild.h"

class AppText;
class Session;
class UnitCubit;
class QWidget;

// The content of the options pop-up: the product's picture, the running
// price with the store's currency, and one input per option group (a text
// field, a text area, radio tiles or check-box tiles).
class OptionsPopUp : public BuildableWidget
{
    Q_OBJECT
public:
    OptionsPopUp(const Product &product, const std::optional<Product> &productWithOptions, UnitCubit *unit,
                 QString currency, const Session &session, QWidget *parent = nullptr);

    // The running price as shown ("12.00 SAR").
    QString priceText() const;
    // The inputs of the groups, in the product's order (null for a group of no known kind).
    const QList<QWidget *> &inputs() const { return _inputs; }

protected:
    void build() override;

private:
    const Session &_session;
    void showPrice();

    QPointer<UnitCubit> _unit;
    QString _currency;
    AppText *_price = nullptr;
    QList<QWidget *> _inputs;
};

// Asks for the options of a product before it goes into the cart (or again
// for a cart line: productWithOptions, the line). Completes with a copy of
// the product carrying the chosen options and, as its custom price, the price
// with the options; a dismissed pop-up completes with productWithOptions as
// it was given (nothing for a new selection). The holders (UnitCubit,
// PayCubit) are taken from above the context.
QFuture<std::optional<Product>> chooseOptions(Session &session, QWidget *context, const Product &product,
                                               const std::optional<Product> &productWithOptions = std::nullopt);
