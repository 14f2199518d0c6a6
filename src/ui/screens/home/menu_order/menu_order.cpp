/*
 * Fills the dialog that shows one order: a card of ids and states, seller and buyer, a table of
 * lines, the totals and a row of buttons. showOrder() wraps the widget in an alert dialog, and the
 * constructor builds the sections once from its own copy of the order. Cancel and confirm go
 * straight to the orders interface, while update and print first copy what they need, close the
 * dialog and then call a static method that no longer depends on it. Printing takes one of two
 * routes by paper size: an installed quotation function for A4, the sales print routing otherwise.
 */
#include "ui/screens/home/menu_order/menu_order.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/screens/home/widgets/print_routing.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/utils/app_localizations.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/helpers/app_name.h"
#include "core/pricing/money.h"
#include "core/model/json_reader.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/orders_repo.h"
#include "core/session/session.h"
#include "base/log.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/menu_order/order_lines_model.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_card.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"

namespace {

// One slot shared by setQuotationPrinter() and printOrder(). As a static inside a function it is
// created on first use, so it can be filled at any point of start-up; until then it is empty, and
// calling it would throw.
std::function<void(Session &, const QWidget *, const Order &)> &quotationPrinter()
{
    static std::function<void(Session &, const QWidget *, const Order &)> printer;
    return printer;
}

// A JSON null becomes an empty text here and never reaches textForm().
QString textOf(const Json &value)
{
    if (value.is_null())
        return QString();
    return JsonRead::textForm(value);
}

// The same for optional fields: an absent value gives an empty text, a present id of 42 gives
// "42".
template <typename T>
QString textOf(const std::optional<T> &value)
{
    if (!value)
        return QString();
    // The branch is chosen at compile time, so a type is only compiled against the conversion that
    // fits it; types other than text and JsonNumber must be ones QString::number accepts.
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else if constexpr (std::is_same_v<T, JsonNumber>)
        return JsonRead::textForm(value->toJson());
    else
        return QString::number(*value);
}

// A status word of the back office in the cashier's language; a word this
// program does not know is shown as it came.
QString statusText(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QString();
    const QString key = QStringLiteral("orderState_") + *value;
    const QString shown = LocaleEx::tr(key);
    // A lookup that hands back its own key counts as a missing text. For the word "paid" the key
    // is "orderState_paid"; if that comes back unchanged, "paid" itself is shown.
    return shown == key ? *value : shown;
}

// Takes a locale key and leaves the translation to AppText; ready text such as a name or an amount
// belongs in value() instead.
AppText *label(QWidget *parent, const QString &key, double size, const QColor &color, int weight = 700)
{
    AppTextOptions o;
    o.translation = key;
    o.size = Length::sp(size);
    o.color = color;
    o.fontWeight = weight;
    return new AppText(o, parent);
}

// Takes text that is already final, so names and numbers from the order are not looked up as
// locale keys.
AppText *value(QWidget *parent, const QString &text, double size, const QColor &color, int maxLines = 1)
{
    AppTextOptions o;
    o.text = text;
    o.size = Length::sp(size);
    o.color = color;
    o.maxLines = maxLines;
    return new AppText(o, parent);
}

// A label over its value.
QWidget *infoSegment(QWidget *parent, const QString &key, const QString &text)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The card is dark in both themes.
    column->addWidget(label(box, key, 7, AppColors::white()));
    column->addWidget(value(box, text, 7, AppColors::primaryColorLight()));
    return box;
}

QWidget *totalSegment(QWidget *parent, const QString &key, const std::optional<JsonNumber> &amount,
                      std::optional<QColor> color)
{
    auto *box = new QWidget(parent);
    // Gives each segment a name of its own, such as "total:tax", by which it can be found among
    // the child widgets.
    box->setObjectName(QStringLiteral("total:") + key);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Length::w(5).rounded());
    row->addWidget(label(box, key, 8, themeOf(parent).primaryColorDark));
    // An absent amount leaves the label alone, while an amount of zero is still printed, so the
    // two can be told apart.
    if (amount)
        row->addWidget(value(box, Money::text2(amount->value()), 8, color.value_or(AppColors::primaryColorAccentLight())));
    return box;
}

} // namespace

// Keeps a copy of the order, so the dialog does not depend on the caller's object, and only a
// guarded pointer to the context, which may be destroyed while the dialog is open. The sections
// are made in the order they appear from top to bottom.
MenuOrder::MenuOrder(Session &session, const Order &order, const QWidget *context, QWidget *parent)
    : BuildableWidget(parent), _session(session), _order(order), _context(context)
{
    auto *column = new QVBoxLayout(this);
    const int m = Length::w(8).rounded();
    column->setContentsMargins(m, m, m, m);
    column->setSpacing(0);
    column->addWidget(orderInfo());
    column->addSpacing(Length::h(10).rounded());
    column->addWidget(parties());
    column->addSpacing(Length::h(20).rounded());
    column->addWidget(productsList());
    column->addSpacing(Length::h(20).rounded());
    column->addWidget(totals());
    column->addSpacing(Length::h(20).rounded());
    column->addWidget(actions());
}

QWidget *MenuOrder::orderInfo()
{
    // Made without a parent because it is handed to the card through its options below.
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, QString>> segments{
        {QStringLiteral("order_id"), textOf(_order.id)},
        {QStringLiteral("table_id"), textOf(_order.tableId)},
        {QStringLiteral("invoice_no"), textOf(_order.invoiceId)},
        {QStringLiteral("order_status"), statusText(_order.orderStatus)},
        {QStringLiteral("payment_status"), statusText(_order.orderPaymentStatus)},
        {QStringLiteral("date"), textOf(_order.date)},
    };
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // A stretch goes before each segment but the first: six segments get five gaps, and the
        // outer two sit flush with the card's edges.
        if (i > 0)
            row->addStretch(1);
        row->addWidget(infoSegment(content, segments[i].first, segments[i].second));
    }
    AppCardOptions card;
    card.content = content;
    card.color = AppColors::primaryColorOne();
    card.radius = BorderRadius::all(Length::r(7));
    card.padding = QMargins(10, 10, 10, 10);
    card.fullWidth = true;
    return new AppCard(card, this);
}

QWidget *MenuOrder::parties()
{
    const AppTheme &theme = themeOf(this);
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Builds one column with a heading and its lines. It captures by reference, which holds
    // because it is called only within this method.
    auto half = [&](const QString &key, const QStringList &lines) {
        auto *part = new QWidget(box);
        auto *column = new QVBoxLayout(part);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(label(part, key, 8, theme.primaryColorDark, 600));
        column->addSpacing(Length::h(5).rounded());
        for (const QString &line : lines)
            column->addWidget(value(part, line, 6, theme.highlightColor));
        column->addStretch(1);
        // Both halves get the same stretch, so they share the width equally whatever the length of
        // their texts.
        row->addWidget(part, 1, Qt::AlignTop);
    };
    // The name line is there even for an order without a store: translate() is then given two
    // absent names and decides what to show.
    QStringList from{_order.store ? AppName::translate(_order.store->arName, _order.store->enName, _session.language)
                                  : AppName::translate(std::nullopt, std::nullopt, _session.language)};
    // The number is a raw JSON value, so its absence shows as JSON null, not as an empty optional.
    if (_order.store && !_order.store->commercialNum.is_null())
        from << textOf(_order.store->commercialNum);
    QStringList to{_order.customer ? AppName::translate(_order.customer->arName, _order.customer->enName, _session.language)
                                   : AppName::translate(std::nullopt, std::nullopt, _session.language)};
    // Number and email are added only when present: a customer with a number but no email gives
    // two lines, the name and the number.
    if (_order.customer && _order.customer->number)
        to << *_order.customer->number;
    if (_order.customer && _order.customer->email)
        to << *_order.customer->email;
    half(QStringLiteral("invoice_from"), from);
    half(QStringLiteral("invoice_to"), to);
    return box;
}

QWidget *MenuOrder::productsList()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    const int m = Length::w(5).rounded();
    column->setContentsMargins(m, 0, m, 0);
    // The lines are priced by the customer's own price list, or by the base list when the order
    // names no customer.
    _lines = new OrderLinesModel(_session, _order.products,
                                 _order.customer ? _order.customer->customPrice : PriceList::baseKey(), box);
    _linesView = new QTableView(box);
    _linesView->setModel(_lines);
    _linesView->verticalHeader()->hide();
    // The table is for reading only: without selection and focus it takes no clicks or keys away
    // from the dialog.
    _linesView->setSelectionMode(QAbstractItemView::NoSelection);
    _linesView->setFocusPolicy(Qt::NoFocus);
    _linesView->setShowGrid(false);
    _linesView->setWordWrap(true);
    _linesView->setIconSize(QSize(OrderLinesModel::pictureSize(), OrderLinesModel::pictureSize()));
    // The name column takes the width the others leave. The loop below starts at UnitColumn, so
    // NameColumn has to stay ahead of it in the enum or its stretch would be overwritten.
    _linesView->horizontalHeader()->setSectionResizeMode(OrderLinesModel::NameColumn, QHeaderView::Stretch);
    for (int c = OrderLinesModel::UnitColumn; c < OrderLinesModel::ColumnCount; ++c)
        _linesView->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    _linesView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // As tall as its lines, up to five; more scroll.
    _linesView->resizeRowsToContents();
    // Starts from the header plus 4 pixels of slack; the rows must already have been sized for the
    // sum below to be right.
    int height = _linesView->horizontalHeader()->sizeHint().height() + 4;
    // Each row counts at least the default height. With a header of 30, a default of 25 and rows
    // of 40 and 20, the height is 30 + 4 + 40 + 25 = 99. Of eight lines the first five are counted
    // and three are reached by scrolling.
    for (int r = 0; r < std::min(_lines->rowCount(), 5); ++r)
        height += std::max(_linesView->rowHeight(r), _linesView->verticalHeader()->defaultSectionSize());
    _linesView->setFixedHeight(height);
    column->addWidget(_linesView);
    return box;
}

QWidget *MenuOrder::totals()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    const int m = Length::w(40).rounded();
    column->setContentsMargins(m, 0, m, 0);
    column->setSpacing(Length::h(10).rounded());
    // The order as the guest placed it: its own figures. The cart it is
    // taken into prices it by the cart's rules.
    auto *first = new QHBoxLayout;
    // Passing no colour leaves the choice to totalSegment(), which then uses its light accent.
    first->addWidget(totalSegment(box, QStringLiteral("subTotal"), _order.subTotal, std::nullopt));
    first->addStretch(1);
    first->addWidget(totalSegment(box, QStringLiteral("discount"), _order.discount, AppColors::red()));
    first->addStretch(1);
    first->addWidget(totalSegment(box, QStringLiteral("tax"), _order.tax, std::nullopt));
    first->addStretch(1);
    first->addWidget(totalSegment(box, QStringLiteral("total"), _order.total, std::nullopt));
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    second->addWidget(totalSegment(box, QStringLiteral("cost"), _order.serviceFee, AppColors::red()));
    second->addStretch(1);
    second->addWidget(totalSegment(box, QStringLiteral("profit"), _order.fullTotal, AppColors::green()));
    column->addLayout(second);
    return box;
}

// Which buttons appear depends on the order. One from the menu with status 11 gets cancel,
// confirm, update, print and exit; one from the menu with another status, or none, gets update,
// print and exit; an order from elsewhere gets update and exit.
QWidget *MenuOrder::actions()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Length::w(5).rounded());
    row->addStretch(1);
    auto add = [&](const QString &key, const QColor &color, std::function<void()> tap, double radius = 6) {
        AppButtonOptions o;
        o.translation = key;
        o.fontSize = Length::sp(9);
        o.borderRadius = BorderRadius::all(Length::r(radius));
        o.padding = QMargins(8, 3, 8, 3);
        o.onTap = std::move(tap);
        auto *button = new AppButton(color, o, box);
        // Recorded in the order of display, which is also the order buttonKeys() returns.
        _buttons.append({key, button});
        row->addWidget(button);
    };
    const bool fromMenu = _order.comingFrom == QStringLiteral("menu");
    const std::optional<qint64> id = _order.id;
    if (fromMenu && _order.status && _order.status->value() == 11) {
        // The two taps below hold the id and a pointer into the session instead of the dialog, so
        // they touch none of its members; the session has to outlive them. An order without an id
        // sends nothing, and neither tap closes the dialog.
        ApiClient *api = &_session.api();
        add(QStringLiteral("cancel_order"), AppColors::red(), [id, api] {
            if (id)
                OrdersRepo::cancelOrder(*api, *id);
        });
        add(QStringLiteral("confirm_order"), AppColors::green(), [id, api] {
            if (id)
                OrdersRepo::confirmOrder(*api, *id);
        });
    }
    add(QStringLiteral("update_order"), AppColors::green(), [this] {
        // Copied before close(), which may destroy this widget together with _order and _context;
        // after it only locals are used.
        const Order order = _order;
        // Still a guarded pointer, so if the context goes while the dialog closes, updateOrder()
        // gets null and not a dangling address.
        QPointer<const QWidget> context = _context;
        close();
        updateOrder(order, context.data());
    });
    if (fromMenu)
        add(QStringLiteral("print"), AppColors::primaryColorAccentLight(), [this] {
            const Order order = _order;
            QPointer<const QWidget> context = _context;
            // Refers to the session object itself and not to the member of this dialog, so it
            // stays valid after close().
            Session &session = _session;
            close();
            printOrder(session, context.data(), order);
        }, 3);
    add(QStringLiteral("exit"), AppColors::red(), [this] { close(); });
    return box;
}

// Null when the order does not offer that action, for example "print" on an order that did not
// come from the menu, so callers must check.
AppButton *MenuOrder::button(const QString &key) const
{
    for (const auto &[k, b] : _buttons)
        if (k == key)
            return b;
    return nullptr;
}

QStringList MenuOrder::buttonKeys() const
{
    QStringList keys;
    for (const auto &entry : _buttons)
        keys << entry.first;
    return keys;
}

void MenuOrder::close()
{
    // Outside a dialog frame there is nothing to close, and the call does nothing.
    if (DialogFrame *frame = DialogFrame::of(this))
        frame->close();
}

// The constructor has already made the sections, so a rebuild has nothing to do here.
void MenuOrder::build() {}

QFuture<void> MenuOrder::showOrder(Session &session, const QWidget *context, const std::optional<Order> &order)
{
    // Without a screen to show it over (the home screen closed) there is no one to show it to.
    if (!order || !context)
        return QtFuture::makeReadyFuture();
    AppAlertDialogOptions options;
    options.title = QStringLiteral("view_order");
    // Created without a parent and passed on as the content of the dialog; it takes its own copy
    // of the order, so the caller's need not live on.
    options.children = {new MenuOrder(session, *order, context)};
    // The content brings its own row of buttons, exit among them, so the dialog adds neither
    // actions nor a cancel text.
    options.hasActions = false;
    options.cancelText.reset();
    options.large = true;
    options.dismissible = true;
    return AppDialogs::showAlertDialog(context, std::move(options));
}

void MenuOrder::updateOrder(const Order &order, const QWidget *context)
{
    // Works from the context alone, so it can run after the dialog has closed. With a null context
    // or no tables holder above it, the order is not taken and only a warning is logged.
    TablesCubit *tables = context ? BlocProvider::of<TablesCubit>(context) : nullptr;
    if (tables)
        tables->takeOrder(order, context);
    else
        qCWarning(lcState) << "the order cannot reach the cart: no tables holder above the dialog";
}

void MenuOrder::printOrder(Session &session, const QWidget *context, const Order &order)
{
    // On A4 this branch is final: with no quotation function installed the cashier gets a toast,
    // and the order does not fall through to the sales routing.
    if (InvoiceRepository(session).getPaperSize() == PaperSize::a4) {
        if (quotationPrinter()) {
            quotationPrinter()(session, context, order);
        } else {
            qCWarning(lcState) << "no quotation page is installed";
            AppToast::toast(QStringLiteral("quotationUnavailable"), context);
        }
        return;
    }
    HomePrinting *printing = context ? HomePrinting::of(context) : nullptr;
    // Without a context or a printing holder above it, the request ends here with neither a log
    // entry nor a message.
    if (!printing)
        return;
    // Turning the order into an invoice can throw on its data; that is logged and shown as a
    // general error instead of leaving the button's handler.
    try {
        PrintRequest request;
        request.invData = order.toInvoice(session.init(), session.shiftId());
        // The data comes from the order and not from the cart, so a sale the cashier has under way
        // must not be cleared by this print.
        request.keepCart = true;
        printing->print(context, request);
    } catch (const std::exception &e) {
        qCWarning(lcState) << "the order cannot be printed:" << e.what();
        AppToast::toast(QStringLiteral("thereWasAnError"), context);
    }
}

void MenuOrder::setQuotationPrinter(std::function<void(Session &, const QWidget *, const Order &)> printer)
{
    // Replaces an earlier function. Passing an empty one uninstalls it, and A4 prints then end in
    // the "quotationUnavailable" toast.
    quotationPrinter() = std::move(printer);
}
