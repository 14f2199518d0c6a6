/*
 * Lets the user find a catalogue product by barcode, or take the typed text as a provisional
 * product, then set count, price and tax kind and hand over one finished line. Typing starts a
 * search on a worker, and its positions become products only if the catalogue revision is still
 * the one searched. Choosing a product runs selectProduct, which fills the text controllers. These
 * hold the field values: form fields write into them and repaint on their changed signal, while
 * calc derives the total. addProduct builds the line from the choice, the controllers and the tax
 * kind, then empties the card.
 */
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/product_selection.h"

#include "core/session/session.h"
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/utils/feedback_bridge.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/app_name.h"
#include "core/pricing/money.h"
#include "core/model/product_search.h"
#include "core/helpers/search_worker.h"
#include "core/model/product_catalogue.h"
#include "core/utils/text_editing_controller.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/screens/home/body/invoice/add_button.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/widgets/app_card.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/cart_dropdown_link.h"

namespace expenses {
namespace {

double number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Each name falls back to the other, so a product with one name shows it in both languages; the
// placeholder needs both to be missing. An empty but present name counts as a name and is not
// replaced.
QString itemText(const Product &p, const QString &language)
{
    const QString ar = p.arName.value_or(p.enName.value_or(QStringLiteral("No Name")));
    const QString en = p.enName.value_or(p.arName.value_or(QStringLiteral("NO Name")));
    return AppName::translate(ar, en, language);
}

// A cost kept as received: a number or a numeric text; anything else is 0.
double costOf(const Product &p)
{
    if (p.cost.is_number())
        return p.cost.get<double>();
    // Numeric text goes through number(), so "12.5" costs 12.5 and "n/a" costs 0.
    if (p.cost.is_string())
        return number(QString::fromStdString(p.cost.get<std::string>()));
    return 0;
}

// The names keep the order of TaxTypeEx::all(), because the tax drop-down reports a position that
// its handler looks up in that same list.
QStringList taxNames(const QString &language)
{
    QStringList names;
    for (TaxType t : TaxTypeEx::all())
        names << TaxTypeEx::name(t, language);
    return names;
}

} // namespace

Product ProductSelection::provisionalProduct(const QString &typed)
{
    Product p;
    p.availableCount = 0;
    p.tax = JsonNumber(0.0);
    p.tax2 = JsonNumber(0.0);
    p.count = 1;
    p.oPrice = 0;
    // Both names are filled so that itemText finds the typed text in either language and never
    // falls back to a placeholder.
    p.arName = typed;
    p.enName = typed;
    p.unitName = QStringLiteral("قطعه");
    p.cost = 0;
    p.taxRate = 15;
    p.taxType = true;
    p.taxStatus = 1;
    return p;
}

// The direct counterpart of find: it uses the same barcode matcher, but runs on the caller's
// thread and returns built products instead of positions.
QList<Product> ProductSelection::search(const ProductCatalogue &catalogue, const QString &typed, qsizetype limit)
{
    // The search texts hold the lower-cased barcodes: no record is built to test one.
    QList<Product> hits;
    for (const qsizetype i : ProductSearch::barcodeHits(catalogue.searchKeys(), typed, limit))
        hits.append(catalogue.at(i));
    return hits;
}

// `session` is kept by reference and must outlive the widget. The products cubit is looked up from
// the parent and may be null; the card then offers only what was typed.
ProductSelection::ProductSelection(const Session &session, std::function<void(const Items &)> onAdd, QWidget *parent)
    : BuildableWidget(parent), _session(session), _onAdd(std::move(onAdd)), _products(BlocProvider::of<ProductsCubit>(parent)),
      _search(new TextEditingController(this))
{
    setObjectName(QStringLiteral("expenseProductSelection"));
    // One controller per Field value, in enum order, since text() and setText() index this list by
    // field. They must exist before the form fields below, which capture them.
    for (int i = 0; i < fieldCount; ++i)
        _controllers.append(new TextEditingController(this));
    _controllers[countField]->setText(QStringLiteral("1"));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);

    auto *first = new QHBoxLayout;
    // Searched on a worker: the list keeps its hits until the new ones are in.
    _finder = new SearchWorker(this);
    _dropdown = new SearchableDropdown<Product>(
        AppText::translate(parent, QStringLiteral("products")),
        [this](const Product &p) { return itemText(p, _session.language); }, QList<Product>(),
        QStringLiteral("noProducts"), [this](const std::optional<Product> &p) { selectProduct(p); },
        [this](const QString &typed) {
            // Without a catalogue there is nothing to search, so a search still running is dropped
            // and the typed text is the only offer.
            if (!_products) {
                _finder->cancel();
                return QList<Product>{provisionalProduct(typed)};
            }
            // This only starts the search; the answer arrives through the ranked signal below, so
            // the return value has to be a stopgap.
            find(typed);
            // Kept until the answer; nothing shown yet offers what was typed.
            const QList<Product> &kept = _dropdown->shown();
            return kept.isEmpty() ? QList<Product>{provisionalProduct(typed)} : kept;
        },
        _search,
        SearchableDropdownOptions{.key = QStringLiteral("ProdSelectionSearchableDropdown"), .showSelectedItem = false},
        content);
    linkToCart(_dropdown);
    // A chosen product, or the one typed, can be taken back.
    _dropdown->setClearable([this] { return _dropdown->selectedItem().has_value(); });
    connect(_finder, &SearchWorker::ranked, this, [this](const QString &typed, const QList<qsizetype> &hits) {
        if (!_products)
            return;
        const ProductCatalogue &catalogue = _products->catalogue();
        // Hits are positions in the snapshot that find took, but at() reads the live catalogue. If
        // the revision moved from 7 to 8 in between, position 3 may be another product, so the
        // same text is searched again.
        if (catalogue.revision() != _searchedRevision) {
            // Products came or went meanwhile: the positions are stale.
            find(typed);
            return;
        }
        QList<Product> found;
        for (const qsizetype i : hits)
            found.append(catalogue.at(i));
        // A product the store does not have yet: the one typed.
        if (found.isEmpty())
            found.append(provisionalProduct(_search->text()));
        _dropdown->showHits(std::move(found));
    });
    _dropdown->setSettle([this] {
        // One settle may not be enough: the ranked handler can start another search when the
        // catalogue has changed, so this repeats until the finder is idle.
        while (_finder->busy())
            _finder->settle();
    });
    _tax = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("tax"),
                                                .entries = taxNames(_session.language),
                                                .translate = false,
                                                .onChanged =
                                                    [this](int index) {
                                                        // The index is a position in TaxTypeEx::all(), as in
                                                        // taxNames; one outside the list, such as -1, leaves
                                                        // the tax kind as it was.
                                                        if (index >= 0 && index < TaxTypeEx::all().size())
                                                            setTax(TaxTypeEx::all()[index]);
                                                    }},
                           content);
    _tax->setObjectName(QStringLiteral("expensePickerTax"));
    first->addWidget(_dropdown, 1);
    first->addWidget(_tax, 1);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    // Labels and hints are read by field index, so both lists must follow the Field enum and have
    // an entry for each field.
    const QStringList labels{QStringLiteral("count"), QStringLiteral("thePrice"), QStringLiteral("total"),
                             QStringLiteral("sell_price"), QStringLiteral("availableCount")};
    const QStringList hints{QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                            QStringLiteral("0")};
    for (int i = 0; i < fieldCount; ++i) {
        TextEditingController *controller = _controllers[i];
        auto *f = new PayFormField(PayFormFieldOptions{.label = labels[i],
                                                       .hint = hints[i],
                                                       .enabled = i != sellPriceField && i != availableField,
                                                       .onChanged =
                                                           [this, controller](const QString &t) {
                                                               // The controller is written only when its text
                                                               // differs; calc runs either way, because it reads
                                                               // the controllers and not the form fields.
                                                               if (controller->text() != t)
                                                                   controller->setText(t);
                                                               calc();
                                                           },
                                                       .source = [controller] { return controller->text(); }},
                                   content);
        f->setObjectName(QStringLiteral("expensePickerField%1").arg(i));
        // The field is the connection's context object, so the connection ends when the field is
        // destroyed.
        connect(controller, &TextEditingController::changed, f, [f, controller] { f->showText(controller->text()); });
        _fields.append(f);
        second->addWidget(f, 1);
    }
    _add = new invoice_panel::AddButton([this] { addProduct(); }, AppColors::deepYellow(), QStringLiteral("assets/icons/add.svg"),
                         content);
    _add->setObjectName(QStringLiteral("expensePickerAdd"));
    second->addWidget(_add);
    auto *remove = new AppImage(AppImageOptions{.imagePath = QStringLiteral("assets/icons/remove.svg"),
                                                .width = 12,
                                                .onTap = [this] { clear(); }},
                                content);
    remove->setObjectName(QStringLiteral("expensePickerClear"));
    second->addWidget(remove);
    column->addLayout(second);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppCard(AppCardOptions{.content = content, .fullWidth = true}));
    // Comes last because build() uses the drop-down, the tax list and the add button.
    build();
}

QString ProductSelection::text(int field) const { return _controllers[field]->text(); }

void ProductSelection::setText(int field, const QString &text) { _controllers[field]->setText(text); }

// The drop-down calls this both for a choice and for taking it back. With no product, price,
// selling price and stock are emptied, the count is 1 and calc sets the total to 0.
void ProductSelection::selectProduct(const std::optional<Product> &product)
{
    _selected = product;
    // Every choice restarts the count at 1, so a count typed before choosing is replaced.
    setText(countField, QStringLiteral("1"));
    if (product) {
        setText(priceField, Money::text2(costOf(*product)));
        setText(sellPriceField, Money::text2(product->price(PriceList::baseKey()))); // the store's own price
        setText(availableField, QString::number(product->availableCount));
    } else {
        for (int f : {priceField, sellPriceField, availableField})
            setText(f, QString());
    }
    // The label carries the chosen name because the drop-down is created with showSelectedItem
    // off.
    _dropdown->setLabel(product ? AppName::translate(product->arName, product->enName, _session.language)
                                : AppText::translate(this, QStringLiteral("products")));
    calc();
}

void ProductSelection::calc()
{
    // The total is always count times price: 3 and 2.50 give 7.5. A text typed into the total
    // field is therefore replaced at once, since each edit ends here. Equal text is not written
    // again.
    const QString total = Money::text2(number(text(countField)) * number(text(priceField)));
    if (text(totalField) != total)
        setText(totalField, total);
}

void ProductSelection::setTax(std::optional<TaxType> type)
{
    // No value keeps the earlier kind. clear() does not reset it either, so the next line starts
    // with the kind used last.
    if (type)
        _taxType = *type;
}

void ProductSelection::addProduct()
{
    if (!_selected) {
        Feedback::toast(QStringLiteral("please_select_prod"), this);
        return;
    }
    // The price goes over as typed and the count as a number. The shown total and selling price
    // are not passed on.
    const Items line = Items::fromProduct(*_selected, text(priceField), number(text(countField)), _taxType);
    if (_onAdd)
        _onAdd(line);
    // Must follow the building of the line, because clear() resets the selection and the
    // controllers it is made from.
    clear();
}

// Needs a products cubit; both callers check for it first.
void ProductSelection::find(const QString &typed)
{
    const ProductCatalogue &catalogue = _products->catalogue();
    // Remembered together with the snapshot, so the ranked handler can tell whether the positions
    // it gets still fit the catalogue.
    _searchedRevision = catalogue.revision();
    _finder->run(catalogue.searchSnapshot(), typed,
                 [typed](const ProductSearch::KeyList &keys, const std::atomic<bool> &stop) {
                     // The worker sees only the key snapshot and its own copy of the typed text,
                     // never the widget. The stop flag is handed on so the matcher can end early,
                     // and the limit is what the list can show.
                     return ProductSearch::barcodeHits(keys, typed, SearchableDropdownState::maxShown, &stop);
                 });
}

void ProductSelection::clear()
{
    // The drop-down forgets its choice first (it reports "none", which refills the count).
    if (_dropdown->hasSelectedItem())
        _dropdown->clearSelection();
    // Has to come after clearSelection(), whose callback runs selectProduct with no product and
    // writes 1 into the count; in the other order that 1 would stay.
    for (TextEditingController *c : _controllers)
        c->clear();
    // Still needed when the drop-down had no choice of its own, as after a direct call of
    // selectProduct.
    _selected.reset();
    _dropdown->setLabel(AppText::translate(this, QStringLiteral("products")));
}

void ProductSelection::build()
{
    _tax->setEntries(taxNames(_session.language));
    // The picture-only add button says what it does, in the language of the moment.
    const QString add = AppText::translate(this, QStringLiteral("add"));
    _add->setToolTip(add);
    _add->setAccessibleName(add);
    // Only the general heading is translated again; with a product chosen the label is its name,
    // which a rebuild must not overwrite.
    if (!_selected)
        _dropdown->setLabel(AppText::translate(this, QStringLiteral("products")));
    // Without a search the list shows its first products: only they are built.
    if (_products) {
        const ProductCatalogue &catalogue = _products->catalogue();
        QList<Product> first;
        for (qsizetype i = 0; i < catalogue.size() && i < SearchableDropdownState::maxShown; ++i)
            first.append(catalogue.at(i));
        _dropdown->setItems(std::move(first));
    }
}

} // namespace expenses
