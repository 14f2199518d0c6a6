#pragma once

#include <QFuture>
#include <QList>
#include <QWidget>
#include <functional>

#include "core/model/invoice/pending_invoice.h"
#include "ui/screens/home/body/invoice/pop_ups/pending_invoice_delegate.h"

class InvoiceCubit;
class PendingInvoicesModel;
class Session;
class QListView;

// The content of the pending-invoices pop-up: the header row and the parked
// carts, one painted row each (model and view), oldest first. A click on a
// row's part reports which cart and which action.
class PendingInvoicesPopUp : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(const PendingInvoice &cart, PendingInvoiceDelegate::Zone zone)>;

    PendingInvoicesPopUp(const Session &session, QList<PendingInvoice> carts, Action action, QWidget *parent = nullptr);

    QListView *view() const { return _view; }
    PendingInvoicesModel *model() const { return _model; }
    // Where a row's action is, in the view's viewport coordinates.
    QRect zoneRect(int row, PendingInvoiceDelegate::Zone zone) const;

private:
    PendingInvoicesModel *_model;
    PendingInvoiceDelegate *_delegate;
    QListView *_view;
};

// Opens the pop-up over the context's window with the parked carts read
// afresh from the store. A row restores its cart into the cart (asking
// first when the cart has lines); the icons share it as PDF, print it
// (the cart itself untouched) or delete it. Every action closes the pop-up.
// Completes when the pop-up has closed.
QFuture<void> showPendingInvoices(Session &session, QWidget *context, InvoiceCubit *cart);
