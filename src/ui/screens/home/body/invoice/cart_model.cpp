/*
 * Presents the cart's lines as table rows, newest first and narrowed by a filter text, and passes
 * price and count edits on to the cart. The rows are a cached copy that changes in sync() alone:
 * it compares the rows shown with those wanted, inserts or removes the part that differs and
 * refills kept rows whose state has changed. After a change in the cart, sync() therefore has to
 * run before the table shows it. Whether a line's unit can be tapped comes from an index of the
 * catalogue's parents and children, rebuilt when the catalogue or its revision changes.
 */
#include "ui/screens/home/body/invoice/cart_model.h"

#include <QHashFunctions>
#include <limits>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/pricing/line_pricing.h"
#include "core/pricing/money.h"
#include "core/helpers/app_name.h"
#include "core/model/product_catalogue.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"

namespace invoice_panel {

namespace {

// A product id as the catalogue sends a parent id: a number or a numeric text.
std::optional<qint64> idOf(const Json &value)
{
    return ProductCatalogue::parentIdOf(value);
}

// The result depends on the order of mixing, so the same values in another order generally give
// another hash.
size_t mix(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

size_t hashDouble(double d)
{
    return qHash(d);
}

// The needle must already be in lower case, since just the field is lowered here. A missing field
// never matches.
bool containsText(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}

} // namespace

CartModel::CartModel(const Session &session, InvoiceCubit *cart, Catalogue catalogue, QObject *parent)
    : QAbstractTableModel(parent), _session(session), _cart(cart), _catalogue(std::move(catalogue))
{
    sync();
}

int CartModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no rows below them.
    return parent.isValid() ? 0 : int(_rows.size());
}

int CartModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

qsizetype CartModel::lineAt(int row) const
{
    return row >= 0 && row < _rows.size() ? _rows.at(row).line : -1;
}

QVariant CartModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &row = _rows.at(index.row());
    if (role == LineRole)
        return QVariant::fromValue(row.line);
    if (role == TappableRole) {
        switch (index.column()) {
        case NameColumn:
        case PriceColumn:
        case CountColumn:
        case RemoveColumn:
            return true;
        case OptionsColumn:
            return row.optionsTappable;
        case UnitColumn:
            return row.unitTappable;
        default:
            return false;
        }
    }
    // Display and edit share the texts below, so an editor opens with what the cell shows.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case BarcodeColumn:
        return row.barcode;
    case NameColumn:
        return row.name;
    case OptionsColumn:
        return row.options;
    case UnitColumn:
        return row.unit;
    case PriceColumn:
        return row.price;
    case CountColumn:
        return row.count;
    case TotalColumn:
        return row.total;
    case TaxColumn:
        return row.tax;
    case WithTaxColumn:
        return row.withTax;
    default:
        return {};
    }
}

Qt::ItemFlags CartModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // The same two columns that setData accepts.
    if (index.column() == PriceColumn || index.column() == CountColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool CartModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!_cart || role != Qt::EditRole || !index.isValid() || index.row() >= _rows.size())
        return false;
    // Copied out before the cart is called, because a sync() set off by the edit may replace the
    // rows.
    const qsizetype line = _rows.at(index.row()).line;
    const QString text = value.toString();
    if (index.column() == PriceColumn) {
        // The text goes to the cart as typed. True says that it was handed over, not that the cart
        // accepted it.
        _cart->submitPrice(line, text);
        return true;
    }
    if (index.column() == CountColumn) {
        _cart->submitCount(line, text);
        return true;
    }
    return false;
}

void CartModel::setFilter(const QString &text)
{
    if (text == _filter)
        return;
    _filter = text;
    sync();
}

void CartModel::relabel()
{
    // The generation is part of every line's state but not of its key. Raising it makes sync()
    // refill all kept rows in place, even though the cart is unchanged.
    ++_generation;
    sync();
}

// Identifies what a line is: product, extras and size. Price and count stay out, so editing them
// keeps the row in place. Two equal lines share a key, which sync() can bear because it compares
// by position. The line must be a valid position in the cart.
quint64 CartModel::lineKey(qsizetype line) const
{
    const Product &p = _cart->selectedProducts().at(line);
    size_t h = qHash(p.id.value_or(-1));
    for (const Extras &group : p.extras) {
        h = mix(h, qHash(group.id.value_or(QString())));
        for (const SupOptions &option : group.supOptions)
            h = mix(h, qHash(option.arText.value_or(QString())));
    }
    if (p.size)
        h = mix(h, qHash(QString::fromStdString(p.sizeId().dump())));
    return h;
}

// Sums up what the row's texts are made from, so that sync() can tell a stale row without
// formatting it. A new cart value shown by fill() has to be mixed in here too, or kept rows would
// go on showing the old text.
quint64 CartModel::lineState(qsizetype line) const
{
    const InvoiceCubit &cart = *_cart;
    size_t h = mix(lineKey(line), qHash(_generation));
    h = mix(h, hashDouble(cart.counters().at(line)));
    h = mix(h, qHash(cart.priceControllers().at(line).text));
    h = mix(h, qHash(cart.counterControllers().at(line).text));
    h = mix(h, hashDouble(cart.selectedProducts().at(line).price(cart.priceList())));
    // The pricing list may be shorter than the cart. A line without a price adds nothing here, so
    // its state changes once it is priced and the row gets refilled.
    if (line < cart.linePricing().size()) {
        const LinePricing &lp = cart.linePricing().at(line);
        h = mix(h, qHash(lp.net.inHalalas()));
        h = mix(h, hashDouble(lp.listTaxes.taxes()));
    }
    return h;
}

QString CartModel::optionsText(const Product &line, const QString &sizeLabel, const QString &language)
{
    // A size takes precedence: the extras are not listed then.
    if (line.size)
        return sizeLabel + QStringLiteral(": ") + line.size->name.value_or(QString());
    QString text;
    for (const Extras &group : line.extras) {
        QStringList chosen;
        for (const SupOptions &option : group.supOptions)
            chosen << AppName::translate(option.arText, option.enText, language);
        // One text line per group, such as "Sauce: Hot, Garlic"; the final trim drops the last
        // line break.
        text += AppName::translate(group.arText, group.enText, language) + QStringLiteral(": ") + chosen.join(QStringLiteral(", "))
            + QLatin1Char('\n');
    }
    return text.trimmed();
}

// Needs row.line to be set and valid, since all other columns are read from the cart at that
// position.
void CartModel::fill(Row &row) const
{
    const InvoiceCubit &cart = *_cart;
    const qsizetype i = row.line;
    const Product &p = cart.selectedProducts().at(i);
    const double count = cart.counters().at(i);
    row.barcode = p.barcode.value_or(QString());
    row.name = AppName::translate(p.arName, p.enName, _session.language);
    row.options = optionsText(p, AppLocalizations::of()->translate(QStringLiteral("size_name")), _session.language);
    row.unit = AppName::translate(p.unitName, p.enUnitName, _session.language);
    row.price = cart.priceControllers().at(i).text;
    row.count = cart.counterControllers().at(i).text;
    // The line's own amounts (before its discount), as the cart prices them.
    // A line the cart has not priced yet is priced alike, undiscounted.
    const LinePricing line = i < cart.linePricing().size()
        ? cart.linePricing().at(i)
        : priceLine(LineInput{p.price(cart.priceList()), count, taxRatesOf(p), 0}, _session.zatcaPhase2());
    row.total = line.net.text();
    // Taken as the difference instead of from the tax rates, so the three amounts always add up:
    // 115 with tax and 100 without give 15.
    row.tax = (line.gross - line.net).text();
    row.withTax = line.gross.text();
    row.optionsTappable = !p.extras.isEmpty();
    // The family size counts the line's own product, so 2 means there is one other unit to choose.
    row.unitTappable = unitFamilySize(i) >= 2;
}

// Gives the rows just their position, key and state. The texts are left to sync(), which formats
// new and changed rows alone.
QList<CartModel::Row> CartModel::wantedRows() const
{
    QList<Row> rows;
    if (!_cart)
        return rows;
    const QList<Product> &lines = _cart->selectedProducts();
    const QString needle = _filter.toLower();
    rows.reserve(lines.size());
    // Newest line first.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!needle.isEmpty()) {
            const Product &p = lines.at(i);
            // Both names are searched whatever the current language, and one hit among the three
            // fields is enough.
            if (!containsText(p.barcode, needle) && !containsText(p.arName, needle) && !containsText(p.enName, needle))
                continue;
        }
        Row row;
        row.line = i;
        row.key = lineKey(i);
        row.state = lineState(i);
        rows.append(std::move(row));
    }
    return rows;
}

// Adding D to the rows C, B, A wants D, C, B, A: no common start, a common end of three, nothing
// to remove and one row to insert at the top.
void CartModel::sync()
{
    QList<Row> wanted = wantedRows();

    // The rows that stay: the common start and end of the two lists.
    const qsizetype oldSize = _rows.size(), newSize = wanted.size();
    qsizetype head = 0;
    while (head < oldSize && head < newSize && _rows.at(head).key == wanted.at(head).key)
        ++head;
    qsizetype tail = 0;
    // The bound leaves out the rows already in the head, so no row is counted twice. Going from
    // two equal rows to one gives head 1 and tail 0, and row 1 is removed.
    while (tail < oldSize - head && tail < newSize - head
           && _rows.at(oldSize - 1 - tail).key == wanted.at(newSize - 1 - tail).key)
        ++tail;
    const qsizetype oldMiddle = oldSize - head - tail;
    const qsizetype newMiddle = newSize - head - tail;

    // Rows kept in place take their line positions and, when changed, their texts.
    QList<std::pair<int, int>> changed;
    const auto keep = [&](qsizetype oldRow, qsizetype newRow) {
        Row &row = _rows[oldRow];
        const Row &want = wanted.at(newRow);
        row.line = want.line;
        row.key = want.key;
        if (row.state != want.state) {
            row.state = want.state;
            fill(row);
            // Joins neighbouring rows into one range, so changed rows 2, 3 and 5 become 2 to 3 and
            // 5 to 5. This relies on keep() being called in ascending row order.
            if (!changed.isEmpty() && changed.last().second == int(newRow) - 1)
                changed.last().second = int(newRow);
            else
                changed.append({int(newRow), int(newRow)});
        }
    };

    // As many rows go as come, possibly none: they are overwritten in place. A row that now stands
    // for another product has another key and, as the state builds on the key, is refilled as
    // well.
    if (oldMiddle == newMiddle) {
        for (qsizetype r = 0; r < newSize; ++r)
            keep(r, r);
    } else {
        for (qsizetype r = 0; r < head; ++r)
            keep(r, r);
        if (oldMiddle > 0) {
            // Qt wants the change to _rows between the begin and end calls, and the last row is
            // inclusive. Removing comes before inserting, so both start at the same row, the end
            // of the head.
            beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
            _rows.remove(head, oldMiddle);
            endRemoveRows();
        }
        if (newMiddle > 0) {
            beginInsertRows({}, int(head), int(head + newMiddle - 1));
            for (qsizetype r = head; r < head + newMiddle; ++r) {
                Row row = wanted.at(r);
                // Wanted rows carry no texts yet, so they are filled before they go in.
                fill(row);
                _rows.insert(r, std::move(row));
            }
            endInsertRows();
        }
        // With the middle exchanged, the kept rows at the end already sit at their new numbers, so
        // old and new row are the same here.
        for (qsizetype r = head + newMiddle; r < newSize; ++r)
            keep(r, r);
    }
    // Sent last, when the row numbers are final, because the ranges are recorded in new row
    // numbers.
    for (const auto &[first, last] : std::as_const(changed))
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

void CartModel::refreshIndex() const
{
    const ProductCatalogue *catalogue = _catalogue ? _catalogue() : nullptr;
    const quint64 revision = catalogue ? catalogue->revision() : 0;
    // The pointer and the revision together decide: the same catalogue with a new revision is
    // indexed again. Without a catalogue the index is left empty.
    if (catalogue == _indexed && revision == _indexedRevision)
        return;
    _indexed = catalogue;
    _indexedRevision = revision;
    _parentOf.clear();
    _childrenOf.clear();
    _parents.clear();
    if (!catalogue)
        return;
    // Only the products under a parent are indexed: a set of every id cost
    // the first cart row of a fresh start about 5 ms of CPU at 100,000
    // products, and grows with the catalogue.
    for (qsizetype i = 0; i < catalogue->size(); ++i) {
        const std::optional<qint64> parent = catalogue->parentAt(i);
        if (!parent)
            continue;
        if (const std::optional<qint64> id = catalogue->idAt(i))
            _parentOf.insert(*id, *parent);
        // Counted even when the child has no id, though such a child cannot be entered in
        // _parentOf.
        ++_childrenOf[*parent];
    }
    if (_childrenOf.isEmpty())
        return;
    // Each parent id starts as "not a product", and the second pass marks those found in the
    // catalogue. It has to be a pass of its own, as a parent may be listed after its children.
    for (auto it = _childrenOf.cbegin(); it != _childrenOf.cend(); ++it)
        _parents.insert(it.key(), false);
    for (qsizetype i = 0; i < catalogue->size(); ++i)
        if (const std::optional<qint64> id = catalogue->idAt(i); id && _childrenOf.contains(*id))
            _parents[*id] = true;
}

// Answers from _parents when it can. Another id is looked up once and the answer, found or not, is
// remembered until the index is rebuilt. refreshIndex() has to run first, or the answer may belong
// to an older catalogue.
bool CartModel::isProduct(qint64 id) const
{
    const auto known = _parents.constFind(id);
    if (known != _parents.cend())
        return *known;
    const ProductCatalogue *catalogue = _catalogue ? _catalogue() : nullptr;
    const bool found = catalogue && catalogue->indexOfId(id) >= 0;
    _parents.insert(id, found);
    return found;
}

// Counts through the index instead of walking the catalogue, as fill() asks this for each row it
// fills. Take product 10 with children 11 and 12: for 11, the parent's two children less itself
// make 1, the parent makes 2, and the line's own product makes 3. For 10, two children and itself
// also give 3.
int CartModel::unitFamilySize(qsizetype line) const
{
    if (!_cart || line < 0 || line >= _cart->selectedProducts().size())
        return 0;
    refreshIndex();
    const Product &p = _cart->selectedProducts().at(line);
    const std::optional<qint64> parent = idOf(p.fatherId);
    int others = 0;
    if (p.id)
        others += _childrenOf.value(*p.id);
    if (parent) {
        others += _childrenOf.value(*parent);
        // The line's own product is one of its parent's children.
        if (p.id && _parentOf.value(*p.id, std::numeric_limits<qint64>::min()) == *parent)
            --others;
        // The parent counts if the catalogue has it as a product. One that names itself as parent
        // is not counted again; the smallest integer stands in for a missing id.
        if (*parent != p.id.value_or(std::numeric_limits<qint64>::min()) && isProduct(*parent))
            ++others;
    }
    return 1 + std::max(0, others);
}

// The line's own product comes first, as it is in the cart, followed by the others in catalogue
// order. An invalid line gives an empty list, and a missing catalogue just the line's product.
QList<Product> CartModel::unitFamily(qsizetype line) const
{
    QList<Product> family;
    if (!_cart || line < 0 || line >= _cart->selectedProducts().size())
        return family;
    const Product &p = _cart->selectedProducts().at(line);
    family.append(p);
    const ProductCatalogue *catalogue = _catalogue ? _catalogue() : nullptr;
    if (!catalogue)
        return family;
    const std::optional<qint64> parent = idOf(p.fatherId);
    // Ids and parents come from the catalogue's pass; only the family is built.
    for (qsizetype i = 0; i < catalogue->size(); ++i) {
        const std::optional<qint64> otherId = catalogue->idAt(i);
        const std::optional<qint64> otherParent = catalogue->parentAt(i);
        // The check on `parent` matters: two empty optionals compare equal, so without it all
        // products lacking a parent would count as siblings. The check on p.id below does the same
        // for children.
        const bool sibling = parent && otherParent == parent;
        const bool isParent = parent && otherId == parent;
        const bool isChild = p.id && otherParent == p.id;
        if (!sibling && !isParent && !isChild)
            continue;
        const Product &other = catalogue->at(i);
        if (other != p)
            family.append(other);
    }
    return family;
}

} // namespace invoice_panel
