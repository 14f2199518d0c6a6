/*
 * Shows the day's sales in a dialog, with ways to print them or open a second dialog that closes
 * the shift. The sales body redraws itself from the drawer cubit when that reports new figures.
 * Two weak file-level pointers remember the bodies of the open dialogs, so that
 * closeTodaysSalesDialogs() can shut both from outside the flow. Button handlers hold the calling
 * widget weakly and look the cubits up again when pressed, since a dialog can stay open for a long
 * time. A separate yes/no dialog asks for confirmation when invoices are still queued.
 */
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"

#include <QHBoxLayout>
#include <QPromise>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "core/pricing/money.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/drawer_screens/todays_sales/close_shift_body.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"

namespace {

// The open dialogs of this flow, so a closed shift can close them.
QPointer<QWidget> g_salesBody;
// Each pointer follows the body opened last and becomes null by itself when that body is
// destroyed.
QPointer<QWidget> g_closeBody;

// Finds the dialog frame from the body inside it. The pointer is cleared even when no frame was
// found, so a second call does nothing.
void closeAround(QPointer<QWidget> &body)
{
    if (body)
        if (DialogFrame *frame = DialogFrame::of(body))
            frame->close();
    body.clear();
}

// The body is created without a parent and handed to the dialog as a child; context serves for
// finding the cubits and placing the dialog.
QFuture<void> showCloseShift(const QString &language, QWidget *context)
{
    auto *body = new CloseShiftBody(language, context);
    g_closeBody = body;
    QPointer<QWidget> where(context);
    return AppDialogs::showAlertDialog(
        context, AppAlertDialogOptions{.title = QStringLiteral("close_today_sales"),
                                       .children = {body},
                                       .confirmText = QStringLiteral("close_today_sales"),
                                       .onConfirm =
                                           [where] {
                                               // The dialog stays open until the close succeeded.
                                               if (auto *drawer = BlocProvider::of<DrawerCubit>(where))
                                                   drawer->closeShift(where);
                                           },
                                       .large = false});
}

} // namespace

// The cubits come from parentContext, because the body has no parent of its own when
// showTodaysSales() creates it.
TodaysSales::TodaysSales(const Session &session, QWidget *parentContext, QWidget *parent)
    : BuildableWidget(parent), _session(session), _context(parentContext)
{
    setObjectName(QStringLiteral("todaysSales"));
    _drawer = BlocProvider::of<DrawerCubit>(parentContext);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(5);
    if (_drawer)
        connect(_drawer, &Cubit::stateChanged, this, [this](const QString &state) {
            if (state == QStringLiteral("TodaySales"))
                build();
        });
    build();
}

QList<QPair<QString, QString>> TodaysSales::rows() const
{
    return _rows;
}

// Creates one row and also records its label and amount in _rows, so rows() reports what is on
// screen. build() empties that list first; a call outside build() would add an extra entry.
QWidget *TodaysSales::todaysSalesItem(const QString &label, Money amount, const QColor &colour)
{
    const auto *pay = BlocProvider::of<PayCubit>(_context);
    const auto &init = pay ? pay->initData() : std::optional<Init>{};
    const QString currency = init ? AppText::currency(init->currency) : QString();
    // Without the right to close shifts the amounts are not shown.
    const bool allowed = init && init->userSettings.allowCloseShift;
    const QString amountText = allowed ? amount.text() + QLatin1Char(' ') + currency : QString();
    _rows.append({label, amountText});

    auto *row = new QWidget(this);
    // A plain child widget does not paint its palette background unless this is set, so the colour
    // below would have no effect.
    row->setAutoFillBackground(true);
    QPalette p = row->palette();
    p.setColor(QPalette::Window, themeOf(this).primaryColor);
    row->setPalette(p);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    line->addWidget(new AppText(AppTextOptions{.text = label, .size = Length::sp(10)}, row), 1);
    line->addWidget(new AppText(AppTextOptions{.text = amountText, .color = colour, .size = Length::sp(10)}, row));
    return row;
}

// Recreates all rows from the cubit's current sales. Without sales there are three rows with
// default amounts; with two payment methods there are five, the methods standing between the
// opening amount and the totals.
void TodaysSales::build()
{
    while (QLayoutItem *item = _column->takeAt(0)) {
        // The old rows leave the layout at once but are destroyed later by the event loop, so a
        // rebuild set off from within one of them does not delete it under its own handler.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    _rows.clear();
    // This is a copy, so the figures stay the same for the whole pass even if the cubit changes.
    const std::optional<Sales> sales = _drawer ? _drawer->sales() : std::nullopt;
    const QColor plain = themeOf(this).primaryColorDark;
    _column->addWidget(todaysSalesItem(AppText::translate(this, QStringLiteral("open_box_amount")),
                                       sales ? sales->openCash : Money(), plain));
    if (sales && sales->methods)
        for (const Methods &m : *sales->methods)
            _column->addWidget(todaysSalesItem(AppName::translate(m.arName, m.enName, _session.language), m.amount.value_or(Money()), plain));
    _column->addWidget(todaysSalesItem(AppText::translate(this, QStringLiteral("totalSales")),
                                       sales ? sales->totalSales : Money(), AppColors::accentGreen()));
    _column->addWidget(todaysSalesItem(AppText::translate(this, QStringLiteral("total_box_cash")),
                                       sales ? sales->totalCashBox : Money(), AppColors::primaryColorAccentLight()));
}

// The refresh is requested before the body is built. The body first shows whatever sales the cubit
// holds and redraws when the "TodaySales" state arrives.
QFuture<void> showTodaysSales(const Session &session, QWidget *context)
{
    auto *drawer = BlocProvider::of<DrawerCubit>(context);
    if (drawer)
        drawer->refreshSales(context);
    auto *body = new TodaysSales(session, context);
    g_salesBody = body;
    QPointer<QWidget> where(context);
    auto *closeButton = new AppButton(AppColors::red(),
                                      AppButtonOptions{.translation = QStringLiteral("close_today_sales"),
                                                       .fontSize = Length::sp(9),
                                                       .height = Length::h(20),
                                                       .onTap =
                                                           [where, s = &session] {
                                                               if (where)
                                                                   showCloseShift(s->language, where);
                                                           }});
    closeButton->setObjectName(QStringLiteral("closeShiftButton"));
    return AppDialogs::showAlertDialog(
        context, AppAlertDialogOptions{.title = QStringLiteral("todaySales"),
                                       .headerActions = {closeButton},
                                       .children = {body},
                                       .confirmText = QStringLiteral("print"),
                                       .onConfirm =
                                           [where] {
                                               auto *drawer = BlocProvider::of<DrawerCubit>(where);
                                               auto *printing = HomePrinting::of(where);
                                               if (!drawer || !printing)
                                                   return;
                                               PrintRequest report;
                                               // Without loaded sales an empty report is printed
                                               // rather than none.
                                               report.todaysSales = drawer->sales().value_or(Sales{});
                                               printing->print(where, report);
                                           }});
}

// Returns a future that gives true after the confirm button and false when the dialog ends without
// it. The answer is kept in a shared flag, because the dialog's own future says just that it has
// ended. The promise is shared as well, so it outlives this function until the continuation fills
// it.
QFuture<bool> confirmQueuedClose(QWidget *context, qsizetype queued)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto confirmed = std::make_shared<bool>(false);
    auto *message = new AppText(AppTextOptions{.text = AppText::translate(context, QStringLiteral("invoicesNotSyncedConfirm"))
                                                   .arg(queued),
                                               .size = Length::sp(10),
                                               .maxLines = 4});
    message->setObjectName(QStringLiteral("queuedCloseMessage"));
    QPointer<QWidget> body(message);
    AppDialogs::showAlertDialog(context,
                                AppAlertDialogOptions{.title = QStringLiteral("invoicesNotSynced"),
                                                      .children = {message},
                                                      .confirmText = QStringLiteral("closeAnyway"),
                                                      .onConfirm =
                                                          [confirmed, body] {
                                                              *confirmed = true;
                                                              if (body)
                                                                  if (DialogFrame *frame = DialogFrame::of(body))
                                                                      frame->close();
                                                          },
                                                      .large = false})
        .then(QtFuture::Launch::Sync, [promise, confirmed](QFuture<void>) {
            promise->addResult(*confirmed);
            promise->finish();
        });
    return promise->future();
}

void closeTodaysSalesDialogs(QWidget *context)
{
    Q_UNUSED(context)
    closeAround(g_closeBody);
    closeAround(g_salesBody);
}
