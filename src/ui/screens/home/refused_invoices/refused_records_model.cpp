#include "ui/screens/home/refused_invoices/refused_records_model.h"

#include <QDateTime>

RefusedRecordsModel::RefusedRecordsModel(Loader load, QObject *parent)
    : QAbstractTableModel(parent), _load(std::move(load))
{
}

bool RefusedRecordsModel::reload()
{
    QList<RefusedRecord> rows;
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

const RefusedRecord *RefusedRecordsModel::at(int row) const
{
    return row >= 0 && row < _rows.size() ? &_rows.at(row) : nullptr;
}

int RefusedRecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

int RefusedRecordsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant RefusedRecordsModel::data(const QModelIndex &index, int role) const
{
    const RefusedRecord *entry = at(index.row());
    if (!entry || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    switch (index.column()) {
    case nameColumn: {
        QStringList names;
        for (const QString &name : {entry->enName, entry->arName})
            if (!name.isEmpty())
                names << name;
        return names.join(QStringLiteral(" / "));
    }
    case codeColumn:
        return entry->code;
    case refusedAtColumn: {
        const QDateTime at = QDateTime::fromString(entry->refusedAt, Qt::ISODate);
        return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : entry->refusedAt;
    }
    case messageColumn:
        return entry->message;
    default:
        return {};
    }
}

void RefusedRecordsModel::setTitles(const QStringList &titles)
{
    _titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

QVariant RefusedRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _titles.size())
        return _titles.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
