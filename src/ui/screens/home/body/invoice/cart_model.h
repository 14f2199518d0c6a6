#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

#include "core/model/product.h"

class Session;
class ProductCatalogue;

class InvoiceCubit;

namespace invoice_panel {

// The cart's lines as table rows, newest line first, filtered by the table's
// search text. The rows follow the cart holder: sync() compares the lines
// with the rows it shows and announces only what changed (a new row, a
// removed row, the cells of a changed row), so a scan redraws one row and
// the totals, not the table.
class CartModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        BarcodeColumn,
        NameColumn,
        OptionsColumn,
        UnitColumn,
        PriceColumn,
        CountColumn,
        TotalColumn,
        TaxColumn,
        WithTaxColumn,
        RemoveColumn,
        ColumnCount
    };
    enum Role {
        LineRole = Qt::UserRole + 1, // the line's position in the cart's lists
        TappableRole,                // the cell reacts to a tap
    };

    using Catalogue = std::function<const ProductCatalogue *()>;

    // Lines not priced yet are priced by the phase of `session`'s start-up data.
    CartModel(const Session &session, InvoiceCubit *cart, Catalogue catalogue, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Price and count cells: the typed text goes to the cart, which accepts
    // or refuses it under its rules; the cell then shows the cart's value.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Follows the cart's lines (every cart state calls it).
    void sync();
    // The texts in the current language (after a language change).
    void relabel();

    const QString &filter() const { return _filter; }
    void setFilter(const QString &text);

    qsizetype lineAt(int row) const;

    // The products a line's unit may change to: the line's own product
    // first, then in catalogue order every other product of its family
    // (same parent, its parent, its children).
    QList<Product> unitFamily(qsizetype line) const;
    int unitFamilySize(qsizetype line) const;

    // The options cell of a line: each group's name and its chosen options,
    // or the measurement set's name.
    static QString optionsText(const Product &line, const QString &sizeLabel, const QString &language);

private:
    const Session &_session;
    struct Row
    {
        qsizetype line = 0;
        quint64 key = 0;   // which product line this is
        quint64 state = 0; // what its cells show
        QString barcode, name, options, unit, price, count, total, tax, withTax;
        bool optionsTappable = false;
        bool unitTappable = false;
    };

    quint64 lineKey(qsizetype line) const;
    quint64 lineState(qsizetype line) const;
    void fill(Row &row) const;
    QList<Row> wantedRows() const;
    void refreshIndex() const;
    bool isProduct(qint64 id) const;

    QPointer<InvoiceCubit> _cart;
    Catalogue _catalogue;
    QString _filter;
    QList<Row> _rows;
    quint64 _generation = 0; // bumped by relabel(): every row counts as changed

    // The catalogue's families, built once per catalogue revision from the
    // ids and parent ids its pass read (no record is built).
    mutable const ProductCatalogue *_indexed = nullptr;
    mutable quint64 _indexedRevision = 0;
    mutable QHash<qint64, qint64> _parentOf;   // product id -> parent id
    mutable QHash<qint64, int> _childrenOf;    // parent id -> number of products under it
    // Whether a parent id is a product of the catalogue (filled for the
    // parents the catalogue names, then as other lines ask).
    mutable QHash<qint64, bool> _parents;
};

} // namespace invoice_panel
