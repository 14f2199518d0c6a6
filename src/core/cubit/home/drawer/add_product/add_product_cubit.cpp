/*
 * Holds the add-product form, checks it and saves the product either to the back office or,
 * without a connection, on this machine. addProduct() runs the checks, takes a copy of the form
 * through request() and picks one of the two paths; both end in saved() on success and in
 * "AddProductError" on failure. Controllers, form keys and labels are parallel arrays indexed by
 * Field, so their order must stay the same. init() fills the categories from the cache first and
 * the units when the network answers.
 */
#include "core/cubit/home/drawer/add_product/add_product_cubit.h"
#include "base/future_anchor.h"
#include "core/session/session.h"
#include "core/pricing/input_bounds.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <cmath>

#include "core/utils/feedback_bridge.h"
#include "core/cubit/home/drawer/entry_form.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/network/api_exception.h"
#include "core/network/my_connectivity.h"
#include "core/repository/categories_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/model/json_reader.h"
#include "core/utils/app_localizations.h"
#include "base/log.h"
#include "core/utils/text_editing_controller.h"

namespace {

QString requiredMessage(const QString &labelKey, bool arabic)
{
    return LocaleEx::tr(labelKey) + (arabic ? QStringLiteral(" مطلوب") : QStringLiteral(" is required"));
}

// The catalogue record of a product the back office has not listed yet.
Product localProduct(const ProductDTO &d, const std::optional<Unit> &unit)
{
    Product p;
    p.arName = d.arName;
    p.enName = d.enName;
    // The price text has passed validateField() in addProduct() before it gets here, so it is a
    // readable number.
    p.oPrice = d.price.toDouble();
    p.sellingPrice = p.oPrice;
    p.cost = Json(d.cost.toStdString());
    // An empty text leaves the barcode unset instead of storing an empty one.
    if (!d.barcode.isEmpty())
        p.barcode = d.barcode;
    // The two VAT kinds give rate 15 and status 1, and any other kind gives 0 and 0. taxType only
    // says whether the price includes the tax, so vatNotIncluded yields false with rate 15.
    const bool taxed = d.taxType == TaxType::vatIncluded || d.taxType == TaxType::vatNotIncluded;
    p.taxType = d.taxType == TaxType::vatIncluded;
    p.taxRate = taxed ? 15 : 0;
    p.taxStatus = taxed ? 1 : 0;
    p.taxNum = TaxTypeEx::taxId(d.taxType);
    p.typeId = 1;
    if (unit) {
        if (unit->id)
            p.unitId = Json(*unit->id);
        p.unitName = unit->text ? unit->text : unit->name;
    }
    p.categories = d.categories;
    return p;
}

} // namespace

AddProductCubit::AddProductCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("AddProductCubit"), QStringLiteral("AddProductInitial"), parent), _session(session),
      _labels{QStringLiteral("ar_name"), QStringLiteral("en_name"), QStringLiteral("prod_barcode"),
              QStringLiteral("cost"), QStringLiteral("thePrice")},
      _productsRepository(session)
{
    // The controllers are created once and never replaced, so a pointer from controller() stays
    // the same for the life of the cubit.
    for (auto &c : _controllers)
        c = new TextEditingController(this);
}

QFuture<void> AddProductCubit::init()
{
    // A cache that cannot be read counts as no categories: the list is emptied, "GetCategories" is
    // still emitted and the units are still requested.
    try {
        _categories = CategoriesRepository(_session).getCachedCategories().value_or(QList<Category>());
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the cached categories cannot be read:" << e.what();
        _categories.clear();
    }
    emitState(QStringLiteral("GetCategories"));
    return _productsRepository.getUnits().then(futureAnchor(), whileAlive(this, [this](QFuture<QList<Unit>> done) {
        QList<Unit> units;
        try {
            units = done.result();
        } catch (...) {
            // The form works without a unit.
            qCWarning(lcNetwork) << "the units could not be loaded:" << errorText(std::current_exception());
            // _units keeps its earlier value, absent on a first load, and no "GetUnits" is
            // emitted.
            return;
        }
        if (isClosed())
            return;
        _units = units;
        emitState(QStringLiteral("GetUnits"));
    }));
}

void AddProductCubit::setCategories(const QList<Category> &categories)
{
    _selectedCategories = categories;
    emitState(QStringLiteral("SetCategories"));
}

void AddProductCubit::setUnit(const std::optional<Unit> &unit)
{
    _unit = unit;
    emitState(QStringLiteral("SetUnit"));
}

// None changes nothing and emits nothing, since a product always has a tax kind; setUnit() and
// setImage() take none as clearing the choice.
void AddProductCubit::setTax(const std::optional<TaxType> &type)
{
    if (!type)
        return;
    _taxType = *type;
    emitState(QStringLiteral("SetTax"));
}

void AddProductCubit::setImage(const std::optional<PickedImage> &image)
{
    _image = image;
    emitState(QStringLiteral("SetImage"));
}

std::optional<QString> AddProductCubit::validateField(int index, const QString &text) const
{
    // The barcode is optional. Returning here also means the blank entry in the labels below is
    // never shown; it only keeps cost and price at their Field positions, 3 and 4.
    if (index == barcodeField)
        return std::nullopt;
    static const QStringList labels{QStringLiteral("ar_name"), QStringLiteral("en_name"), QString(),
                                    QStringLiteral("cost"), QStringLiteral("thePrice")};
    if (index < 0 || index >= fieldCount)
        return std::nullopt;
    // Tested before the number check, because an empty text is unreadable as a number too and
    // would be reported as an invalid amount instead of a missing one.
    if (text.isEmpty())
        return requiredMessage(labels[index], _session.arabic());
    if (index == costField || index == priceField) {
        // Money fields take no negative or unreadable amount.
        bool ok = false;
        // " 12.5 " passes, while "abc" and "-1" give the invalid amount message.
        const double amount = text.trimmed().toDouble(&ok);
        if (!ok || !InputBounds::amount(amount) || amount < 0)
            return LocaleEx::tr(QStringLiteral("invalid_amount"));
    }
    return std::nullopt;
}

ProductDTO AddProductCubit::request() const
{
    ProductDTO d;
    d.barcode = _controllers[barcodeField]->text();
    d.price = _controllers[priceField]->text();
    d.taxType = _taxType;
    d.cost = _controllers[costField]->text();
    // The picture travels inside the body as Base64 text; without one the field is left as it is
    // by default.
    if (_image)
        d.file = QString::fromLatin1(_image->bytes.toBase64());
    d.arName = _controllers[arNameField]->text();
    d.enName = _controllers[enNameField]->text();
    d.categories = _selectedCategories;
    d.activities = _activities;
    if (_unit && _unit->id)
        d.unitId = _unit->id;
    return d;
}

// The shared end of both save paths. The texts are cleared only here, so a failed save keeps them
// for another try. Offline there is no reload, as addProduct() has already put the product into
// the catalogue.
void AddProductCubit::saved(ProductsCubit *products, const QWidget *context, bool offline)
{
    for (TextEditingController *c : _controllers)
        c->clear();
    if (products && !offline) {
        // The catalogue is read again from its first page (the pages after
        // it follow by themselves).
        products->setPage(1);
        products->setTotalCount(0);
        products->getProducts();
    }
    Feedback::toast(offline ? QStringLiteral("product_saved_offline") : QStringLiteral("product_added"), context);
    emitState(QStringLiteral("AddProductSuccess"));
}

QFuture<void> AddProductCubit::addProduct(ProductsCubit *products, const QWidget *context)
{
    if (!EntryForm::allowed(_session.rights().canAddNewProduct, context))
        return QtFuture::makeReadyFuture();
    // Stops at the first field that fails either its form key or validateField(), before anything
    // is sent or any state changes. The barcode is left out because it has no rule.
    for (int i : {arNameField, enNameField, costField, priceField})
        if (!_formKeys[size_t(i)].validate() || validateField(i, _controllers[size_t(i)]->text()))
            return QtFuture::makeReadyFuture();
    if (state() == QStringLiteral("AddProductLoading"))
        return QtFuture::makeReadyFuture(); // one save at a time
    const ProductDTO body = request();
    emitState(QStringLiteral("AddProductLoading"));

    if (!connectivity().isOnline()) {
        // When the product cannot be kept on this machine, the save ends as an error and the
        // catalogue is not touched.
        if (!EntryForm::keptOffline(_productsRepository.addOfflineProduct(body), context)) {
            emitState(QStringLiteral("AddProductError"));
            return QtFuture::makeReadyFuture();
        }
        // The unit is passed beside the body because the body carries only its id, while the
        // catalogue record also needs its name.
        if (products)
            products->addLocalProduct(localProduct(body, _unit));
        saved(products, context, true);
        return QtFuture::makeReadyFuture();
    }

    // The screen and the catalogue may both be destroyed while the request is on its way; these
    // pointers then turn null instead of dangling.
    const QPointer<const QWidget> screen(context);
    const QPointer<ProductsCubit> catalogue(products);
    return _productsRepository.addProduct(body).then(futureAnchor(), whileAlive(this, [this, screen, catalogue](QFuture<ApiReply> done) {
        if (isClosed())
            return;
        if (!EntryForm::accepted(done, screen)) {
            emitState(QStringLiteral("AddProductError"));
            return;
        }
        const ApiReply reply = done.result();
        // Scannable at once, also in a catalogue whose reload takes a while.
        if (catalogue && reply.body->is_object()) {
            // The back office has accepted the product by now, so an unreadable record is only
            // logged and the save still ends as a success.
            try {
                if (const Json *data = JsonRead::optObject(reply.body, "data"))
                    catalogue->addLocalProduct(Product::fromJson(*data));
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "the added product's record cannot be read:" << e.what();
            }
        }
        // With the catalogue gone this passes null, and saved() skips the reload.
        saved(catalogue.data(), screen, false);
    }));
}
