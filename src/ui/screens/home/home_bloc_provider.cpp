/*
 * Creates the state holders of the home screen on first request and wires them to each other. Each
 * accessor stores its new holder in a member and returns that same object from then on, and
 * provide() maps a requested type to its accessor. The holders need one another in a circle, so
 * most links are callbacks that call an accessor only when they run. The destructor removes the
 * child widgets first, then closes and deletes the holders in a fixed order that ends with the
 * cart.
 */
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/widgets/checkout_close_guard.h"

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/unit_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/model/tables/order.h"
#include "core/session/session.h"
#include "core/cubit/home/invoice/terminal_purchase.h"
#include "core/helpers/geidea/geidea_helper.h"
#include "ui/helper/app_cart_feedback.h"
#include "ui/helper/app_feedback.h"
#include "ui/helper/app_pay_feedback.h"
#include "ui/helper/app_products_feedback.h"
#include "ui/helper/app_tables_feedback.h"
#include "ui/screens/home/body/invoice/pop_ups/cart_pop_ups.h"
#include "ui/screens/home/menu_order/menu_order.h"
#include "ui/screens/home/menu_order/quotation_printer.h"
#include "ui/screens/home/widgets/print_routing.h"

// The print routing is created here, ahead of the holders, because payCubit() hands it the new
// payment holder to listen to.
HomeBlocProvider::HomeBlocProvider(Session &session, bool initialise, QWidget *parent)
    : QWidget(parent), _session(session), _initialise(initialise), _printing(new HomePrinting(this, session))
{
    new CheckoutCloseGuard(this, [this] { return checkoutRunning(); });
}

bool HomeBlocProvider::checkoutRunning() const
{
    return _pay && _pay->isSaving();
}

HomeBlocProvider::~HomeBlocProvider()
{
    // The widgets below go first (they read the holders while they close).
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // The order is fixed, whatever order the holders were created in; one that was never requested
    // is null and is skipped. The cart goes last because the payment, tables and queue holders are
    // wired to it. The feedback objects are members, so they are destroyed after this body and
    // outlive the holders that point to them.
    for (Cubit *cubit : {static_cast<Cubit *>(_queue), static_cast<Cubit *>(_tables), static_cast<Cubit *>(_unit),
                         static_cast<Cubit *>(_drawer), static_cast<Cubit *>(_products), static_cast<Cubit *>(_pay),
                         static_cast<Cubit *>(_invoice)}) {
        if (cubit) {
            cubit->close();
            delete cubit;
        }
    }
}

// Compares the addresses of the meta objects, so only the exact type matches, not a subclass. A
// match creates the holder if it does not exist yet; an unknown type gives null.
Cubit *HomeBlocProvider::provide(const QMetaObject &type)
{
    if (&type == &InvoiceCubit::staticMetaObject)
        return invoiceCubit();
    if (&type == &PayCubit::staticMetaObject)
        return payCubit();
    if (&type == &ProductsCubit::staticMetaObject)
        return productsCubit();
    if (&type == &DrawerCubit::staticMetaObject)
        return drawerCubit();
    if (&type == &UnitCubit::staticMetaObject)
        return unitCubit();
    if (&type == &TablesCubit::staticMetaObject)
        return tablesCubit();
    if (&type == &OfflineQueueCubit::staticMetaObject)
        return offlineQueueCubit();
    return nullptr;
}

InvoiceCubit *HomeBlocProvider::invoiceCubit()
{
    if (!_invoice) {
        // Stored before the wiring and loading, so that a callback that reaches payCubit(), which
        // asks for the cart in turn, finds this one instead of creating a second.
        _invoice = new InvoiceCubit(_session);
        wireCart(_invoice);
        if (_initialise)
            _invoice->init(this, false, _session.sameSite);
    }
    return _invoice;
}

void HomeBlocProvider::wireCart(InvoiceCubit *cart)
{
    // The provider keeps ownership; the cart only receives the raw pointer.
    _cartFeedback = std::make_unique<AppCartFeedback>(this);
    cart->setFeedback(_cartFeedback.get());
    cart->setPrompts(cartPopUps(_session, this));
    // The callbacks below fetch their holder when they are called, so wiring the cart does not
    // itself create the payment, products or tables holder.
    CartContext context;
    context.startupData = [this]() -> const Init * {
        const auto &init = payCubit()->initData();
        // Null as long as the payment holder has no start-up data.
        return init ? &*init : nullptr;
    };
    context.catalogue = [this]() -> const ProductCatalogue * { return &productsCubit()->catalogue(); };
    context.findByBarcode = [this](const QString &barcode) { return productsCubit()->findByBarcode(barcode); };
    context.deferUntilLoaded = [this](std::function<void()> work) {
        return productsCubit()->deferUntilLoaded(std::move(work));
    };
    context.tableId = [this]() -> std::optional<qint64> {
        const auto &table = productsCubit()->selectedTable();
        // Empty both when no table is selected and when the selected table has no id.
        return table ? table->id : std::nullopt;
    };
    context.orderId = [this]() -> std::optional<qint64> {
        const auto &table = productsCubit()->selectedTable();
        return table && table->order ? table->order->id : std::nullopt;
    };
    context.releaseTable = [this] { tablesCubit()->releaseTable(); };
    // A cart parked while it serves a table stays on that table as its order.
    context.parkOnTable = [this](const Order &order) { return tablesCubit()->updateTable(order, true); };
    cart->setContext(std::move(context));
}

PayCubit *HomeBlocProvider::payCubit()
{
    if (!_pay) {
        _pay = new PayCubit(_session);
        // Asking for the cart here creates it if needed, so a payment holder does not exist
        // without one.
        _pay->setCart(invoiceCubit());
        _pay->setFeedback(AppPayFeedback::instance());
        _pay->setCardTerminal(cardTerminal());
        // The sale reaches the paper from the state the checkout ends in.
        _printing->listenTo(_pay);
        // The menu-order dialog's print on A4 paper.
        MenuOrder::setQuotationPrinter(printQuotation);
        // The sale carries the table the cart serves and the order it pays
        // for, whichever road brought that order into the cart, and hands
        // itself to the tables once it is recorded.
        PayNeighbours neighbours;
        neighbours.tableId = [this]() -> std::optional<qint64> {
            const auto &table = productsCubit()->selectedTable();
            // The selected table wins over the one recorded with the served order: with table 4
            // selected and an order served from table 7 the sale carries 4, and without a
            // selection it carries 7.
            return table ? table->id : invoiceCubit()->servedOrder().tableId;
        };
        neighbours.orderId = [this]() -> std::optional<qint64> {
            // Here the order of preference is reversed: an order already served by the cart wins
            // over the selected table's order. If the cart serves order 12 and the table holds
            // order 15, the sale pays for 12.
            if (const auto served = invoiceCubit()->servedOrder().orderId)
                return served;
            const auto &table = productsCubit()->selectedTable();
            if (!table)
                return std::nullopt;
            // The table's order as it stands now (a realtime change may have replaced it).
            const Table *current = table->id ? tablesCubit()->tableById(*table->id) : nullptr;
            // The selected copy counts only when the table has no id or the tables holder does not
            // find it. If the current table is found without an order, the result is empty and not
            // the order of the older copy.
            const auto &order = current ? current->order : table->order;
            return order ? order->id : std::nullopt;
        };
        neighbours.updateTable = [this](const Invoice &sale) {
            return tablesCubit()->updateTable(Order::fromInvoice(sale));
        };
        _pay->setNeighbours(std::move(neighbours));
        // Loading starts last, when the cart, the feedback, the card terminal and the neighbours
        // are in place.
        if (_initialise)
            _pay->init(this, true, _session.sameSite);
    }
    return _pay;
}

ProductsCubit *HomeBlocProvider::productsCubit()
{
    if (!_products) {
        _products = new ProductsCubit(_session);
        _productsFeedback = std::make_unique<AppProductsFeedback>(this);
        _products->setFeedback(_productsFeedback.get());
        // The tables holder takes the products holder as a constructor argument. Reaching it
        // through a callback lets _products be stored first, so that argument is this object.
        _products->setTablesInit([this](bool same) { return tablesCubit()->init(same); });
        if (_initialise)
            _products->init(_session.sameSite);
    }
    return _products;
}

DrawerCubit *HomeBlocProvider::drawerCubit()
{
    if (!_drawer) {
        _drawer = new DrawerCubit(_session);
        // Runs whatever _initialise says, unlike the loading of the cart, payment and products
        // holders.
        _drawer->init();
    }
    return _drawer;
}

CardPurchase HomeBlocProvider::cardTerminal()
{
    // The card part goes to the terminal the settings name.
    return terminalPurchase([](Money amount) { return GeideaHelper::purchaseOnce(amount, AppFeedback::noticeSink()); });
}

UnitCubit *HomeBlocProvider::unitCubit()
{
    if (!_unit)
        _unit = new UnitCubit;
    return _unit;
}

TablesCubit *HomeBlocProvider::tablesCubit()
{
    if (!_tables) {
        // Nothing is loaded here, even with _initialise set; the products holder starts that
        // through the callback it got from setTablesInit().
        _tables = new TablesCubit(_session, productsCubit());
        _tablesFeedback = std::make_unique<AppTablesFeedback>(_session, this);
        _tables->setFeedback(_tablesFeedback.get());
        TablesCart cart;
        // A table's order comes into the cart as a parked cart does: the cart
        // in progress is parked first, nothing is dropped.
        cart.selectPending = [this](const PendingInvoice &order, const QWidget *context) {
            return invoiceCubit()->selectPending(order, {}, context);
        };
        cart.selectProduct = [this](const Product &product) { invoiceCubit()->selectProduct(product); };
        cart.customer = [this](qint64 id) -> std::optional<Customer> {
            std::optional<Customer> found;
            // Scans the whole list without stopping at a match; an id that is not found gives an
            // empty result.
            for (const Customer &c : invoiceCubit()->customers())
                if (c.id == id)
                    found = c; // the last match wins, as when the cart takes it
            return found;
        };
        _tables->setCart(std::move(cart));
    }
    return _tables;
}

OfflineQueueCubit *HomeBlocProvider::offlineQueueCubit()
{
    if (!_queue) {
        // The queue is also the receiver of the connection below, so the connection ends with it
        // and the captured pointer is not used after its deletion. Asking for the queue creates
        // the cart too if there is none yet.
        _queue = new OfflineQueueCubit(_session);
        // Every recorded sale, queued ones too, ends in the cart's
        // DeleteData; an upload in the cart's GetCustomersSuccess.
        connect(invoiceCubit(), &InvoiceCubit::stateChanged, _queue, [queue = _queue](const QString &state) {
            if (state == QStringLiteral("GetCustomersSuccess") || state == QStringLiteral("DeleteData"))
                queue->refresh();
        });
    }
    return _queue;
}
