#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <functional>

// A table over a list read from the store (refused sales, refused records):
// reloads the whole list at once, keeps the old rows when it cannot be read,
// and shows the titles the screen gives it. A subclass says what each cell
// shows.
template <typename Row>
class StoredRowsModel : public QAbstractTableModel
{
public:
    // Reads the stored list; throws when it cannot be read.
    using Loader = std::function<QList<Row>()>;

    // Reads the stored list again. False (and the old rows kept) when it
    // cannot be read.
    bool reload()
    {
        QList<Row> rows;
        try {
            rows = _load();
        } catch (const std::exception &) {
            return false;
        }
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
        return true;
    }

    const Row *at(int row) const { return row >= 0 && row < _rows.size() ? &_rows.at(row) : nullptr; }

    // The column titles, in the screen's language.
    void setTitles(const QStringList &titles)
    {
        _titles = titles;
        emit headerDataChanged(Qt::Horizontal, 0, _columns - 1);
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : _columns; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        const Row *entry = at(index.row());
        if (!entry || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        return cell(*entry, index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _titles.size())
            return _titles.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

protected:
    StoredRowsModel(Loader load, int columns, QObject *parent)
        : QAbstractTableModel(parent), _load(std::move(load)), _columns(columns)
    {
    }

    virtual QVariant cell(const Row &row, int column) const = 0;

    // When a row was set aside, to the minute; a time that cannot be read
    // shows as stored.
    static QString shownTime(const QString &iso)
    {
        const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
        return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : iso;
    }

private:
    Loader _load;
    int _columns;
    QList<Row> _rows;
    QStringList _titles;
};
