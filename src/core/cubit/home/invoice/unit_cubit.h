#pragma once

#include <QFuture>
#include <QList>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/model/product.h"

class InvoiceCubit;

// The working state of the options and unit pop-ups: the product being
// configured with the option choices made so far and its running price, and
// the unit family of a cart line.
//
// States: "UnitInitial", "Init", "ChangePrice", "SelectUnit".
class UnitCubit : public Cubit
{
    Q_OBJECT
public:
    explicit UnitCubit(QObject *parent = nullptr);

    // Prepares a pop-up. With `products` (a unit family, the line's own
    // product first) the unit choice starts on the first. With `product` (the
    // catalogue product) the option groups start from `productWithOptions`
    // (the line being edited) when given, else empty, and the running price
    // from that line's price, else the product's at `priceList` (the cart
    // customer's). What is not given stays.
    void init(const std::optional<Product> &product = std::nullopt,
              const std::optional<Product> &productWithOptions = std::nullopt,
              const std::optional<QList<Product>> &products = std::nullopt,
              const QString &priceList = PriceList::baseKey());

    // The single choice of a radio group, the choices of a check-box group
    // (the group's whole selection), the typed note of a text group. Group
    // indexes outside the product's groups are ignored.
    void chooseRadioOption(qsizetype groupIndex, const SupOptions &option);
    void chooseCheckBoxOption(qsizetype groupIndex, const QList<SupOptions> &options);
    void addAdditionalText(qsizetype groupIndex, const QString &text);

    // Replaces the cart line of the current unit by the unit at `index` of
    // the family, at the same position with the same count. The old line
    // goes only once the new unit is in the cart: a refused or dismissed
    // selection leaves the cart as it was. Completes when done.
    QFuture<void> selectUnit(qsizetype index, InvoiceCubit *cart);

    // The configured product: a copy of the catalogue product with the
    // running price as its custom price and the chosen options as its groups.
    Product configuredProduct() const;

    qsizetype selectedUnit() const { return _selectedUnit; }
    const QList<Product> &products() const { return _products; }
    const Product &product() const { return _product; }
    double price() const { return _price; }
    const QList<Extras> &extras() const { return _extras; }

private:
    bool validGroup(qsizetype groupIndex) const { return groupIndex >= 0 && groupIndex < _extras.size(); }
    void logGroups() const;
    void updatePrice();

    QString _priceList = PriceList::baseKey();
    qsizetype _selectedUnit = 0;
    QList<Product> _products;
    Product _product;
    double _price = 0;
    QList<Extras> _extras;
};
