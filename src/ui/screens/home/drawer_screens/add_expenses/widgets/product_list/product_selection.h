#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "core/dto/items.h"
#include "core/enums/tax_type.h"
#include "core/model/product.h"
#include "ui/helper/rebuild.h"

class Session;

namespace invoice_panel {
class AddButton;
}
class PayDropdown;
class PayFormField;
class ProductCatalogue;
class ProductsCubit;
class SearchWorker;
class TextEditingController;
template <typename T>
class SearchableDropdown;

namespace expenses {

// The card above the expense lines: a catalogue product found by its
// barcode (or a free-text item when no barcode matches), its count, purchase
// price, line total, selling price and stock, and the tax kind. The add
// button hands one finished line to onAdd and empties the card.
class ProductSelection : public BuildableWidget
{
    Q_OBJECT
public:
    enum Field { countField, priceField, totalField, sellPriceField, availableField, fieldCount };

    // Tax kinds are named in the language of `session`.
    ProductSelection(const Session &session, std::function<void(const Items &)> onAdd, QWidget *parent = nullptr);

    // Catalogue products whose lower-cased barcode holds the typed text, in
    // catalogue order, at most `limit` of them (only they are built).
    static QList<Product> search(const ProductCatalogue &catalogue, const QString &typed, qsizetype limit);
    // The product offered when the search matches nothing: named exactly as
    // typed, sold by the piece, price and cost 0, tax rate 15.
    static Product provisionalProduct(const QString &typed);

    SearchableDropdown<Product> *dropdown() const { return _dropdown; }
    PayDropdown *taxDropdown() const { return _tax; }
    PayFormField *field(int index) const { return _fields.value(index); }
    const std::optional<Product> &selectedProduct() const { return _selected; }
    TaxType selectedTaxType() const { return _taxType; }

    void selectProduct(const std::optional<Product> &product);
    void setTax(std::optional<TaxType> type);
    void addProduct();
    void clear();

protected:
    void build() override;

private:
    const Session &_session;
    void calc();
    // Searches the catalogue's barcodes on a worker; the hits come to the list.
    void find(const QString &typed);
    void setText(int field, const QString &text);
    QString text(int field) const;

    std::function<void(const Items &)> _onAdd;
    ProductsCubit *_products;
    std::optional<Product> _selected;
    TaxType _taxType = TaxType::vatIncluded;
    QList<TextEditingController *> _controllers;
    TextEditingController *_search;
    SearchableDropdown<Product> *_dropdown;
    SearchWorker *_finder;
    quint64 _searchedRevision = 0;
    PayDropdown *_tax;
    QList<PayFormField *> _fields;
    invoice_panel::AddButton *_add;
};

} // namespace expenses
