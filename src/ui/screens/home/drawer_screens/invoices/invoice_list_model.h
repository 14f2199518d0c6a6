#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/model/credit_invoice.h"

class Session;

// The rows of the invoice lists dialog: the full list, the shown list (the
// full list, or the last search's ranking) and how many of the shown rows
// are laid out (10 at first, 10 more each time the view reaches the end).
// The credit list shows what was paid and what is left and the employee;
// the others the full total and the payment method. The last three columns
// are the row's actions (pay unless paid, PDF, print).
class InvoiceListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int pageSize = 10;
    enum Column { InvoiceNo, Customer, Amount, Remaining, Date, MethodOrEmployee, Status, Pay, Pdf, Print, ColumnCount };
    // Badge colour of a cell (method, status, pay); invalid when none.
    static constexpr int BadgeRole = Qt::UserRole + 1;

    // The names follow the language of `session` when drawn.
    InvoiceListModel(const Session &session, bool credit, QObject *parent = nullptr);

    // Replaces both lists (the search is not applied again). The first
    // `waiting` rows are sales still waiting in the offline queue: their
    // status says so and they offer no payment.
    void setRows(const QList<CreditInvoice> &rows, qsizetype waiting = 0);
    // Filters and ranks the full list; every row for an empty query.
    void search(const QString &query);
    const QList<CreditInvoice> &fullList() const { return _rows; }
    qsizetype shownCount() const { return _shown.size(); }
    // The row at a view position (of the shown list).
    const CreditInvoice &rowAt(int position) const { return _rows[_shown[position]]; }
    bool hasPayAction(int position) const;
    // The row at a view position waits in the offline queue.
    bool isWaiting(int position) const { return _shown[position] < _waiting; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Status texts in Arabic and English by payment status.
    static QString statusText(std::optional<qint64> status, const QString &language);
    // A credit row's "Received": its total less what is left (0.00 while unpaid).
    static QString received(const CreditInvoice &row);

private:
    QString cellText(const CreditInvoice &row, int column) const;

    const Session &_session;
    bool _credit;
    QList<CreditInvoice> _rows;
    qsizetype _waiting = 0;
    QList<qsizetype> _shown;
    int _laidOut = 0;
};
