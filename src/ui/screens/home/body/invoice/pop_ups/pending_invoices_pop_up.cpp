/*
 * Lists the parked carts in a dialog and carries out what is clicked on a row. showPendingInvoices
 * reads the carts, builds the widget around them and gives it one action callback; the delegate's
 * signal passes through the widget, which looks up the cart for the row and calls that callback.
 * The list is a snapshot and is not refreshed in place: deleting a cart closes the dialog, and the
 * next opening reads the store again. Callbacks run long after the function has returned, so they
 * hold weak pointers to the widgets and cubits they use.
 */
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_pop_up.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/model/invoice.h"
#include "core/repository/invoice_repository.h"
#include "core/session/session.h"
#include "base/log.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_model.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"

using namespace size_literals;

namespace {

// One header cell: the translated key, 9 units, one line, centred unless aligned.
AppText *headerCell(QWidget *parent, const QString &key, Qt::Alignment align = Qt::AlignHCenter)
{
    return new AppText(AppTextOptions{.translation = key,
                                      .color = themeOf(parent).primaryColorDark,
                                      .size = Length::sp(9),
                                      .textAlign = align},
                       parent);
}

} // namespace

PendingInvoicesPopUp::PendingInvoicesPopUp(const Session &session, QList<PendingInvoice> carts, Action action,
                                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pendingInvoicesPopUp"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(std::max(2, (4_h).rounded()));

    // The header's columns stand over the rows' own: the three texts share
    // the width before the icons 3 : 3 : 4, "options" heads the icons.
    auto *header = new QHBoxLayout;
    // Has to equal the delegate's rowPad, which is where the row texts begin; otherwise the
    // headings drift from their columns.
    const int pad = std::max(4, (6_w).rounded());
    header->setContentsMargins(pad, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(headerCell(this, QStringLiteral("customer"), Qt::AlignLeading), 3);
    header->addWidget(headerCell(this, QStringLiteral("total")), 3);
    header->addWidget(headerCell(this, QStringLiteral("date")), 4);
    AppText *options = headerCell(this, QStringLiteral("options"));
    // The width already includes the pad at the row's end, which is why the header has no margin
    // on that side.
    options->setFixedWidth(PendingInvoiceDelegate::iconsWidth());
    header->addWidget(options, 0);
    column->addLayout(header);

    // The model takes the carts over, so from here on the row count is asked of the model and not
    // of the moved-from list.
    _model = new PendingInvoicesModel(session, std::move(carts), this);
    _delegate = new PendingInvoiceDelegate(this);
    _view = new QListView(this);
    _view->setObjectName(QStringLiteral("pendingInvoicesList"));
    _view->setModel(_model);
    _view->setItemDelegate(_delegate);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setUniformItemSizes(true);
    _view->setMouseTracking(true);
    _view->viewport()->setAutoFillBackground(false);
    _view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The dialog scrolls; the list shows all its rows.
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An empty option and index are enough because only the height is used, and it depends on
    // neither.
    const int rowHeight = _delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()).height();
    // With the scroll bar off the view must be as tall as its rows: three rows of 32 give 96 + 2 =
    // 98. The lower bound keeps the height positive for an empty list.
    _view->setFixedHeight(std::max(1, rowHeight * _model->rowCount()) + 2);
    column->addWidget(_view);
    setMinimumWidth(Length::w(330).rounded());

    connect(_delegate, &PendingInvoiceDelegate::activated, this,
            [this, action = std::move(action)](int row, PendingInvoiceDelegate::Zone zone) {
                // An empty callback or a row outside the model is ignored, since cart(row) does no
                // check of its own.
                if (action && row >= 0 && row < _model->rowCount())
                    action(_model->cart(row), zone);
            });
}

QRect PendingInvoicesPopUp::zoneRect(int row, PendingInvoiceDelegate::Zone zone) const
{
    const QRect rect = _view->visualRect(_model->index(row));
    // Takes off the same bottom gap as the delegate does, so the zones returned here match the
    // drawn ones. They are in the coordinates of the list's viewport.
    const QRect bar = rect.adjusted(0, 0, 0, -std::max(2, (4_h).rounded()));
    return PendingInvoiceDelegate::zoneRect(zone, bar, _view->layoutDirection());
}

QFuture<void> showPendingInvoices(Session &session, QWidget *context, InvoiceCubit *cart)
{
    QList<PendingInvoice> carts;
    InvoiceRepository repository(session);
    // A failed read ends here with an error dialog and a finished future, so a caller waiting on
    // it still goes on.
    try {
        carts = repository.getPendingInvoices();
    } catch (const std::exception &e) {
        // The stored text stays as it is; nothing is offered on top of it.
        qCWarning(lcStore) << "the parked carts cannot be read:" << e.what();
        AppDialogs::showErrorDialog(context, ErrorDialogOptions{.error = QStringLiteral("pendingInvoicesUnreadable")});
        return QtFuture::makeReadyFuture();
    }
    // Asked after the read: some carts may be unreadable while the others are still listed. The
    // toast also appears when none is left to list.
    if (repository.unreadablePendingInvoices() > 0)
        AppToast::toast(QStringLiteral("somePendingInvoicesUnreadable"), context);

    AppAlertDialogOptions options;
    options.title = QStringLiteral("pendingInvoice");
    options.confirmText = std::nullopt;
    // With no carts the dialog is a single message with neither a confirm nor a cancel text, and
    // none of the callbacks below are needed.
    if (carts.isEmpty()) {
        options.large = false;
        options.cancelText = std::nullopt;
        options.children = {new AppText(AppTextOptions{.translation = QStringLiteral("thereAreNoPendingInvoices"), .whole = true})};
        return AppDialogs::showAlertDialog(context, std::move(options));
    }

    const QPointer<QWidget> contextGuard(context);
    const QPointer<InvoiceCubit> cartGuard(cart);
    const QPointer<HomePrinting> printing(HomePrinting::of(context));
    // The callback has to close the dialog around a widget that does not exist until the callback
    // has been passed to its constructor. This shared slot is captured empty and filled once
    // content is there; the weak pointer inside makes close do nothing after the widget is
    // destroyed.
    auto self = std::make_shared<QPointer<QWidget>>();
    const auto close = [self] {
        if (DialogFrame *frame = self->data() ? DialogFrame::of(self->data()) : nullptr)
            frame->close();
    };
    // The session is captured as a plain address, so it must outlive the dialog, unlike the
    // guarded pointers beside it.
    auto *content = new PendingInvoicesPopUp(
        session, std::move(carts), [contextGuard, session = &session, cartGuard, printing, close](const PendingInvoice &parked, PendingInvoiceDelegate::Zone zone) {
            using Zone = PendingInvoiceDelegate::Zone;
            switch (zone) {
            case Zone::Restore:
                if (cartGuard)
                    cartGuard->selectPending(parked, close, contextGuard.data());
                return;
            case Zone::Remove:
                try {
                    // A new repository is made because the one above is local to the function and
                    // gone by the time of a click.
                    InvoiceRepository(*session).removePendingInvoice(parked);
                } catch (const std::exception &e) {
                    qCWarning(lcStore) << "the parked cart could not be deleted:" << e.what();
                    // The dialog closes after a failed deletion too; only the toast tells the two
                    // outcomes apart.
                    close();
                    AppToast::toast(QStringLiteral("thereWasAnError"), contextGuard.data());
                    return;
                }
                close();
                AppToast::toast(QStringLiteral("invoiceDeleted"), contextGuard.data());
                return;
            case Zone::Pdf:
            case Zone::Print: {
                // Closed before the conversion, so the dialog is gone whether or not the cart can
                // be turned into a sale. The toasts and the printing use the outer context, which
                // does not depend on it.
                close();
                std::optional<Invoice> sale;
                try {
                    // The parked cart is converted with the session's present init data and shift,
                    // not with values from the time of parking.
                    sale = parked.toInv(session->init(), session->shiftId());
                } catch (const std::exception &e) {
                    qCWarning(lcStore) << "the parked cart cannot be printed:" << e.what();
                    AppToast::toast(QStringLiteral("thereWasAnError"), contextGuard.data());
                    return;
                }
                if (parked.customerDiscountDropped)
                    AppToast::toast(QStringLiteral("parkedDiscountDropped"), contextGuard.data());
                // HomePrinting was looked up when the pop-up opened; if none was found or it has
                // since gone, nothing is printed.
                if (!printing)
                    return;
                // The parked cart stays parked; the current cart is not touched.
                if (zone == Zone::Pdf)
                    printing->showPdf(contextGuard.data(), *sale);
                else
                    printing->print(contextGuard.data(), PrintRequest{.fromSaved = true, .invData = sale});
                return;
            }
            case Zone::None: return;
            }
        });
    *self = content;
    options.children = {content};
    options.large = true;
    options.cancelText = QStringLiteral("cancel");
    return AppDialogs::showAlertDialog(context, std::move(options));
}
