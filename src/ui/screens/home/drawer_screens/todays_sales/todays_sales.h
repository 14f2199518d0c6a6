#pragma once

#include <QFuture>
#include <QPointer>

#include "core/pricing/money.h"
#include "ui/helper/rebuild.h"

class DrawerCubit;
class QVBoxLayout;
class Session;

// The body of the today's-sales dialog: the opening cash, one row per
// payment method, the total sales and the cash in the box, each with the
// store's currency. Redrawn whenever the drawer holder's totals change.
class TodaysSales : public BuildableWidget
{
    Q_OBJECT
public:
    TodaysSales(const Session &session, QWidget *parentContext, QWidget *parent = nullptr);

    // The rows shown: label text and amount text, top to bottom.
    QList<QPair<QString, QString>> rows() const;

protected:
    void build() override;

private:
    QWidget *todaysSalesItem(const QString &label, Money amount, const QColor &colour);

    const Session &_session;
    QPointer<QWidget> _context;
    QPointer<DrawerCubit> _drawer;
    QVBoxLayout *_column;
    QList<QPair<QString, QString>> _rows;
};

// The dialog "todaySales" over the home screen (context: below the home
// holders), with printing and the close-shift action. Completes when closed.
QFuture<void> showTodaysSales(const Session &session, QWidget *context);
// Asks whether to close the shift while `queued` sales wait to be uploaded.
QFuture<bool> confirmQueuedClose(QWidget *context, qsizetype queued);
// Closes the close-shift and today's-sales dialogs after a closed shift.
void closeTodaysSalesDialogs(QWidget *context);
