#include "ui/screens/home/refused_invoices/refused_invoices_model.h"

#include <QDateTime>

#include "core/helpers/money.h"
#include "core/utils/app_localizations.h"

RefusedInvoicesModel::RefusedInvoicesModel(QObject *parent) : QAbstractTableModel(parent) {}

bool RefusedInvoicesModel::reload()
{
    QList<RefusedInvoice> rows;
    try {
        rows = InvoiceRepository().getRefusedInvoices();
    } catch (const std::exception &) {
        return false;
    }
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
    return true;
}

const RefusedInvoice *RefusedInvoicesModel::at(int row) const
{
    return row >= 0 && row < _rows.size() ? &_rows.at(row) : nullptr;
}

int RefusedInvoicesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

int RefusedInvoicesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant RefusedInvoicesModel::data(const QModelIndex &index, int role) const
{
    const RefusedInvoice *entry = at(index.row());
    if (!entry || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    switch (index.column()) {
    case numberColumn:
        return entry->sale.invoiceNo.value_or(QString());
    case refusedAtColumn: {
        const QDateTime at = QDateTime::fromString(entry->refusedAt, Qt::ISODate);
        return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : entry->refusedAt;
    }
    case totalColumn:
        return Money::text2(entry->sale.total.value_or(0));
    case cardColumn: {
        const Invoice &sale = entry->sale;
        const QString approval = sale.approvalCode.value_or(QString());
        const QString reference = sale.transactionNo.value_or(QString());
        if (approval.isEmpty() && reference.isEmpty())
            return {};
        qint64 card = 0;
        for (const Payments &p : sale.payments.value_or(QList<Payments>{}))
            if (p.methodId == QStringLiteral("3"))
                card += Money::halalas(p.amount.value_or(0));
        return QStringLiteral("%1 · %2 · %3").arg(Money::text2(double(card) / 100.0), approval, reference);
    }
    case messageColumn:
        // The program's own messages are keys; the back office's show as written.
        return LocaleEx::tr(entry->message);
    default:
        return {};
    }
}

void RefusedInvoicesModel::setTitles(const QStringList &titles)
{
    _titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

QVariant RefusedInvoicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _titles.size())
        return _titles.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
