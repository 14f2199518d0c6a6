/*
 * Serves a list of parked carts, fixed at construction, to a view as ready texts. Nothing is
 * cached: each request formats its value afresh in data, one role per column of the row.
 */
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_model.h"

#include "core/helpers/app_name.h"
#include "core/pricing/money.h"
#include "core/session/session.h"
#include "ui/helper/app_date_formatter.h"

PendingInvoicesModel::PendingInvoicesModel(const Session &session, QList<PendingInvoice> carts, QObject *parent)
    : QAbstractListModel(parent), _session(session), _carts(std::move(carts))
{
}

int PendingInvoicesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no child rows, so a valid parent reports 0.
    return parent.isValid() ? 0 : int(_carts.size());
}

QVariant PendingInvoicesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _carts.size())
        return {};
    const PendingInvoice &cart = _carts.at(index.row());
    switch (role) {
    case CustomerRole:
        return cart.customer ? AppName::translate(cart.customer->arName, cart.customer->enName, _session.language) : QString();
    case TotalRole:
        // Kept as received: the cart's total text, or an order's number.
        if (cart.total.is_string())
            return QString::fromStdString(cart.total.get<std::string>());
        if (cart.total.is_number())
            return Money::of(cart.total.get<double>()).text();
        // A total that is neither text nor number, such as a JSON null, is shown blank.
        return QString();
    case DateRole:
        // The date is formatted by the pattern key yMd, without a time of day.
        return AppDateFormatter::getDate(cart.date, QStringLiteral("yMd"));
    default:
        return {};
    }
}
