#pragma once

#include "core/session/session.h"
#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/dto/product_dto.h"
#include "core/enums/tax_type.h"
#include "core/model/activity.h"
#include "core/model/category.h"
#include "core/model/unit.h"
#include "core/repository/products_repository.h"
#include "core/utils/form_key.h"

class ProductsCubit;
class QWidget;
class TextEditingController;

// A picked picture: its bytes as stored on disk and the file's name.
struct PickedImage
{
    QByteArray bytes;
    QString fileName;
};

// The add-product form: five text fields (Arabic and English name, barcode,
// cost, price), the tax kind, unit, categories and a picture. Online the
// product is sent and the catalogue read again; offline it is kept on this
// machine, joins the catalogue at once and is uploaded when the machine is
// back online.
//
// States: "AddProductInitial", "AddProductLoading", "AddProductSuccess",
// "AddProductError", "SetImage", "SetTax", "SetUnit", "SetCategories",
// "GetCategories", "GetUnits".
class AddProductCubit : public Cubit
{
    Q_OBJECT
public:
    enum Field { arNameField, enNameField, barcodeField, costField, priceField };
    static constexpr int fieldCount = 5;

    explicit AddProductCubit(Session &session, QObject *parent = nullptr);

    // The cached categories at once; the units from the back office in the background.
    QFuture<void> init();

    void setCategories(const QList<Category> &categories);
    void setUnit(const std::optional<Unit> &unit);
    void setTax(const std::optional<TaxType> &type);
    // A cancelled pick (none) drops a picture picked before.
    void setImage(const std::optional<PickedImage> &image);

    // The rule of each field: the names, cost and price must be present, and
    // cost and price are amounts of 0 or more. None when the text passes.
    std::optional<QString> validateField(int index, const QString &text) const;

    // The body a save sends now.
    ProductDTO request() const;
    // Validates, then sends (or keeps offline) and, on success, empties the
    // five texts; tax, unit, categories and picture stay for the next one.
    // The catalogue of `products` (may be null) learns of the new product.
    QFuture<void> addProduct(ProductsCubit *products, const QWidget *context = nullptr);

    const std::optional<QList<Unit>> &units() const { return _units; }
    const QList<Category> &categories() const { return _categories; }
    const QStringList &labels() const { return _labels; }
    FormKey *formKey(int index) { return &_formKeys.at(size_t(index)); }
    TextEditingController *controller(int index) const { return _controllers.at(size_t(index)); }
    const std::optional<PickedImage> &image() const { return _image; }
    TaxType taxType() const { return _taxType; }
    const std::optional<Unit> &unit() const { return _unit; }
    const QList<Category> &selectedCategories() const { return _selectedCategories; }

private:
    Session &_session;
    void saved(ProductsCubit *products, const QWidget *context, bool offline);

    std::optional<QList<Unit>> _units;
    QList<Category> _categories;
    std::array<TextEditingController *, fieldCount> _controllers{};
    std::array<FormKey, fieldCount> _formKeys;
    QStringList _labels;
    std::optional<PickedImage> _image;
    TaxType _taxType = TaxType::vatIncluded;
    std::optional<Unit> _unit;
    QList<Category> _selectedCategories;
    QList<Activity> _activities;
    ProductsRepository _productsRepository;
};
