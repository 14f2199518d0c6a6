#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>

#include "core/model/credit_invoice.h"
#include "core/model/invoice.h"
#include "ui/helper/rebuild.h"

class Session;
class AppFormField;
class AppText;
class InvoiceListModel;
class QTableView;

// The content of the invoice lists dialog: a search field, a header and
// the rows (a table view over InvoiceListModel, laid out 10 at a time).
// Starts from the given sales (converted to rows) and, when online,
// replaces them by the back office's list right after it is shown: the
// store's unpaid and partly paid invoices for the credit list, the
// cashier's shift otherwise. Given sales that wait in the offline queue
// (`waiting`) stay listed first, marked as waiting, beside the back
// office's list. Every holder and every move goes through the opener's
// context (the home screen).
class InvoiceScreen : public BuildableWidget
{
    Q_OBJECT
public:
    // The lists are read for `session`, which outlives the screen.
    InvoiceScreen(Session &session, const QList<Invoice> &invoices, bool credit, QWidget *openerContext,
                  QWidget *parent = nullptr, bool waiting = false);

    InvoiceListModel *model() const { return _model; }
    QTableView *view() const { return _view; }
    AppFormField *searchField() const { return _search; }
    AppText *emptyText() const { return _empty; }

    // Replaces the rows by the back office's list; completes when they are in.
    QFuture<void> getInvoices();
    void search(const QString &query);
    // The row actions on a view position.
    void pay(int position);
    void print(int position);
    void pdf(int position);

protected:
    void build() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Session &_session;
    void closeDialog();
    // This till's records of today's and queued sales, which a reprint
    // takes its lines and figures from.
    QList<Invoice> tillSales() const;
    // Shares the view's width out among the columns (see the .cpp).
    void fitColumns();

    QPointer<QWidget> _context;
    bool _credit;
    QList<CreditInvoice> _waiting; // queued sales, listed whatever the back office says
    InvoiceListModel *_model;
    QTableView *_view;
    AppFormField *_search;
    AppText *_empty;
    QWidget *_list;
};
