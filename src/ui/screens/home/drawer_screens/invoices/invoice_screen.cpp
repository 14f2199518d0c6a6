/*
 * Fills the model first from the sales given to the constructor and then, when online, from the
 * repository's list through a queued call. A reset of the model runs build(), which shows either
 * the table or the empty text and shares out the column widths again. Clicks in the action columns
 * lead to pay(), pdf() and print(): paying loads the list again, while the other two gather the
 * sale, close the dialog and hand over to the home screen's printing. Work that finishes later
 * reaches the screen through a QPointer, because the dialog may have been closed by then.
 */
#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"

#include <QHeaderView>
#include <QPromise>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/helpers/invoice_list_rows.h"
#include "core/network/my_connectivity.h"
#include "core/repository/invoice_repository.h"
#include "base/log.h"
#include "core/session/session.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_row_delegate.h"
#include "ui/screens/home/drawer_screens/widgets/pay_credit.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/search_box.h"

InvoiceScreen::InvoiceScreen(Session &session, const QList<Invoice> &invoices, bool credit, QWidget *openerContext,
                             QWidget *parent, bool waiting)
    : BuildableWidget(parent), _session(session), _context(openerContext), _credit(credit)
{
    setObjectName(QStringLiteral("invoiceScreen"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _model = new InvoiceListModel(session, credit, this);
    {
        // The opener's holders supply the payment methods and customers that the conversion to
        // rows looks up; when a holder is absent, its list is simply empty.
        const auto *pay = BlocProvider::of<PayCubit>(openerContext);
        const auto *cart = BlocProvider::of<InvoiceCubit>(openerContext);
        QList<PaymentMethods> methods;
        if (pay && pay->initData() && pay->initData()->paymentMethods)
            methods = *pay->initData()->paymentMethods;
        const QList<Customer> customers = cart ? cart->customers() : QList<Customer>{};
        QList<CreditInvoice> rows;
        rows.reserve(invoices.size());
        for (const Invoice &sale : invoices)
            rows.append(toCreditInvoice(sale, customers, methods, session.language));
        // Kept for the life of the screen, so that getInvoices() can put these rows first on each
        // reload. For ordinary sales it stays empty and the model is told that no row waits.
        if (waiting)
            _waiting = rows;
        _model->setRows(rows, _waiting.size());
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _empty = new AppText(AppTextOptions{.translation = QStringLiteral("thereAreNoInvoices"), .textAlign = Qt::AlignCenter},
                         this);
    column->addWidget(_empty);
    _list = new QWidget(this);
    auto *listColumn = new QVBoxLayout(_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    _search = new AppFormField(FormFieldOptions{.boxHeight = 34,
                                                .boxWidth = Length::w(200).px(),
                                                .hint = QStringLiteral("search"),
                                                .onChanged = [this](const QString &text) { search(text); },
                                                .radius = 6,
                                                .size = 11,
                                                .suffixIcon = new SearchBox},
                               _list);
    _search->setObjectName(QStringLiteral("invoiceSearch"));
    listColumn->addWidget(_search, 0, Qt::AlignLeading);
    _view = new QTableView(_list);
    _view->setObjectName(QStringLiteral("invoiceTable"));
    _view->setModel(_model);
    // A view does not take ownership of its delegate; it is the parent given here that frees it.
    _view->setItemDelegate(new InvoiceRowDelegate(_view));
    _view->verticalHeader()->hide();
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setShowGrid(false);
    _view->setWordWrap(false);
    _view->setMinimumHeight(260);
    QHeaderView *header = _view->horizontalHeader();
    QFont rowFont = _view->font();
    // Follows the screen scale but never drops below 12 pixels. fitColumns() measures the cells
    // with the view's font, so the font has to be set before the first fit.
    rowFont.setPixelSize(std::max(12, Length::sp(9.5).rounded()));
    _view->setFont(rowFont);
    QFont headerFont = rowFont;
    headerFont.setWeight(QFont::DemiBold);
    header->setFont(headerFont);
    // Fixed sections can neither be dragged nor stretch by themselves, which leaves the widths to
    // fitColumns().
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(8);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is watched rather than the view, because its width is what the columns share,
    // and it also changes when the vertical scroll bar comes or goes.
    _view->viewport()->installEventFilter(this);
    if (!credit)
        _view->setColumnHidden(InvoiceListModel::Remaining, true);
    listColumn->addWidget(_view, 1);
    column->addWidget(_list, 1);
    connect(_view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        switch (index.column()) {
        case InvoiceListModel::Pay:
            // The column exists in every row, so a click counts only where the model offers a
            // payment.
            if (_model->hasPayAction(index.row()))
                pay(index.row());
            break;
        case InvoiceListModel::Pdf:
            pdf(index.row());
            break;
        case InvoiceListModel::Print:
            print(index.row());
            break;
        default:
            break;
        }
    });
    connect(_model, &QAbstractItemModel::modelReset, this, [this] { build(); });
    // Rows laid out later can hold wider text than the first ones, so the columns are measured
    // again.
    connect(_model, &QAbstractItemModel::rowsInserted, this, [this] { fitColumns(); });

    // The back office's list replaces the given one once the dialog shows.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Offline the given sales stay listed as they are.
            if (MyConnectivity::instance().isOnline())
                getInvoices();
        },
        Qt::QueuedConnection);
    // The first setRows() ran before modelReset was connected, so the first build has to be called
    // by hand.
    build();
}

// Loads the list and merges it behind the waiting rows. The promise is finished outside the check
// of self, so the future also completes when the screen has been closed or the load ended in a
// standard exception.
QFuture<void> InvoiceScreen::getInvoices()
{
    const auto *pay = BlocProvider::of<PayCubit>(_context);
    const std::optional<Init> init = pay ? pay->initData() : std::nullopt;
    QPointer<InvoiceScreen> self(this);
    // QPromise can only be moved, while the lambdas that hold it are copied, hence the shared
    // pointer.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto apply = [self, promise](const QList<CreditInvoice> &rows) {
        if (self) {
            // The queued sales first, then the back office's (a sale it
            // already holds under a queued number is listed once, as waiting).
            QList<CreditInvoice> all = self->_waiting;
            // With A1 and A2 waiting and A2 and A3 loaded, the list becomes A1, A2, A3 with the
            // first two marked as waiting. A loaded row without a number cannot be matched and is
            // kept.
            QSet<QString> queued;
            for (const CreditInvoice &w : std::as_const(self->_waiting))
                if (w.invoiceNo)
                    queued.insert(*w.invoiceNo);
            for (const CreditInvoice &row : rows)
                if (!row.invoiceNo || !queued.contains(*row.invoiceNo))
                    all.append(row);
            self->_model->setRows(all, self->_waiting.size());
        }
        promise->finish();
    };
    // Completed on the UI loop; a list closed meanwhile is left alone.
    InvoiceRepository(_session).getInvoices(_credit, init).then(QtFuture::Launch::Sync, [apply](QFuture<QList<CreditInvoice>> f) {
        try {
            apply(f.result());
        } catch (const std::exception &e) {
            // The credit list needs the store's start-up data.
            qCWarning(lcNetwork) << "invoice list not loaded:" << e.what();
            // An empty result still goes through setRows(), so after a failure just the waiting
            // rows remain, or the empty text when there are none.
            apply({});
        }
    });
    return promise->future();
}

void InvoiceScreen::search(const QString &query)
{
    _model->search(query);
}

void InvoiceScreen::pay(int position)
{
    // rowAt() has no range check of its own, so a position outside the model's rows must stop
    // here.
    if (position < 0 || position >= _model->rowCount())
        return;
    // A copy, because rowAt() returns a reference into the model's list, and that list is replaced
    // on a reload.
    const CreditInvoice row = _model->rowAt(position);
    QPointer<InvoiceScreen> self(this);
    // However the payment dialog ends, the list is loaded again.
    payCredit(_session, _context, row).then(QtFuture::Launch::Sync, [self](QFuture<void>) {
        if (self)
            self->getInvoices();
    });
}

QList<Invoice> InvoiceScreen::tillSales() const
{
    QList<Invoice> out;
    const InvoiceRepository repository(_session);
    for (const QString &key : {StorageKeys::todayInvoices, StorageKeys::invoice}) {
        // Each list has its own try, so one that cannot be read is logged and the other is still
        // used.
        try {
            out += repository.getCachedInvoices(key);
        } catch (const std::exception &e) {
            qCWarning(lcPrinting) << "a list of this till's sales cannot be read for a reprint:" << e.what();
        }
    }
    return out;
}

void InvoiceScreen::print(int position)
{
    if (position < 0 || position >= _model->rowCount())
        return;
    PrintRequest request;
    request.fromSaved = true;
    request.invData = reprintOf(_model->rowAt(position), tillSales());
    // The request is complete and the context is held in a local before the dialog closes. Closing
    // may take this screen with it, so nothing after closeDialog() may touch a member.
    QPointer<QWidget> where = _context;
    closeDialog();
    if (auto *printing = HomePrinting::of(where))
        printing->print(where, request);
}

void InvoiceScreen::pdf(int position)
{
    if (position < 0 || position >= _model->rowCount())
        return;
    // Built before the dialog closes, for the same reason as in print(): the model and the session
    // are reached through this screen.
    const Invoice sale = reprintOf(_model->rowAt(position), tillSales());
    QPointer<QWidget> where = _context;
    closeDialog();
    if (auto *printing = HomePrinting::of(where))
        printing->showPdf(where, sale);
}

bool InvoiceScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed here; the event still goes on to the base class.
    if (watched == _view->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return BuildableWidget::eventFilter(watched, event);
}

// Every column gets what its heading and cells need, and the customer's
// name what is left. When the view is too narrow for that, the wide
// columns of text (employee or method, customer, date) give up room in
// turn, never below their heading or a readable name, so the row stays
// inside the view: no sideways scrolling, no icon cut at the edge.
void InvoiceScreen::fitColumns()
{
    QHeaderView *header = _view->horizontalHeader();
    const int available = _view->viewport()->width();
    // The view has no width yet; the resize that gives it one calls this again.
    if (available <= 0)
        return;
    const QFontMetrics cells(_view->font());
    const int pad = 16;
    QList<int> want(InvoiceListModel::ColumnCount, 0);
    QList<int> least(InvoiceListModel::ColumnCount, 0);
    int total = 0;
    for (int c = 0; c < InvoiceListModel::ColumnCount; ++c) {
        if (_view->isColumnHidden(c))
            continue;
        const int heading = header->sectionSizeHint(c);
        int content = 0;
        for (int r = 0; r < _model->rowCount(); ++r)
            content = std::max(content, cells.horizontalAdvance(_model->index(r, c).data().toString()) + pad);
        // An icon needs room that no text measures: 24 and the padding make at least 40 pixels,
        // enough for the delegate's icon of up to 18.
        if (c == InvoiceListModel::Pdf || c == InvoiceListModel::Print)
            content = std::max(content, 24 + pad);
        want[c] = std::max(heading, content);
        least[c] = heading;
        total += want[c];
    }
    // The name may shrink to nine letters M, but a list of shorter names asks for no more than it
    // wants. With an M of 10 pixels, a wanted 150 can shrink to 90, while a wanted 60 stays 60,
    // unless the heading needs more.
    least[InvoiceListModel::Customer] = std::max(least[InvoiceListModel::Customer],
                                                 std::min(want[InvoiceListModel::Customer], cells.horizontalAdvance(QLatin1Char('M')) * 9));
    // Say 680 pixels are wanted and 600 are there, an excess of 80. A method column wanting 120
    // with a least of 70 gives 50, the customer wanting 150 with a least of 90 gives the other 30,
    // and the date and number keep their widths. If 500 were wanted, the excess would be -100 and
    // the name would grow by 100.
    int excess = total - available;
    for (int c : {InvoiceListModel::MethodOrEmployee, InvoiceListModel::Customer, InvoiceListModel::Date, InvoiceListModel::InvoiceNo}) {
        if (excess <= 0)
            break;
        const int give = std::min(excess, want[c] - least[c]);
        if (give > 0) {
            want[c] -= give;
            excess -= give;
        }
    }
    if (excess < 0)
        want[InvoiceListModel::Customer] -= excess; // the room left goes to the name
    for (int c = 0; c < InvoiceListModel::ColumnCount; ++c)
        if (!_view->isColumnHidden(c))
            header->resizeSection(c, want[c]);
}

void InvoiceScreen::closeDialog()
{
    // Without a dialog frame around the screen there is nothing to close, and the caller carries
    // on.
    if (DialogFrame *frame = DialogFrame::of(this))
        frame->close();
}

void InvoiceScreen::build()
{
    // The dialog takes its height when it opens, before the back office's
    // rows arrive: room for the rows from the start.
    setMinimumHeight(std::max(300, Length::h(230).rounded()));
    setMinimumWidth(std::max(600, Length::w(520).rounded()));
    // The full list decides, not the shown one: the search field sits inside _list, so a search
    // without a match must not hide it.
    const bool none = _model->fullList().isEmpty();
    _empty->setVisible(none);
    _list->setVisible(!none);
    const AppTheme &theme = themeOf(this);
    // Base and AlternateBase are the two colours that alternating rows switch between.
    QPalette p = _view->palette();
    p.setColor(QPalette::Base, theme.cardColor);
    p.setColor(QPalette::AlternateBase, theme.primaryColor);
    p.setColor(QPalette::Text, theme.primaryColorDark);
    _view->setPalette(p);
    _view->setAlternatingRowColors(true);
    // At the least height of 26 the delegate's inset of 4 above and below leaves 18, the full size
    // of an action icon.
    _view->verticalHeader()->setDefaultSectionSize(std::max(26, Length::h(18).rounded()));
    fitColumns();
}
