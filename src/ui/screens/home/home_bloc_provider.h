#pragma once

#include <QWidget>
#include <memory>

#include "core/cubit/home/invoice/pay_cubit_hooks.h"
#include "ui/helper/bloc_provider.h"

class InvoiceCubit;
class Session;
class PayCubit;
class ProductsCubit;
class DrawerCubit;
class UnitCubit;
class TablesCubit;
class OfflineQueueCubit;
class TablesFeedback;
class CartFeedback;
class ProductsFeedback;

// Provides the five holders of a sale to everything below the home screen:
// InvoiceCubit, PayCubit, ProductsCubit, DrawerCubit and UnitCubit, and the
// restaurant's TablesCubit beside the catalogue, and the offline queue
// (OfflineQueueCubit) that the app bar, the drawer, sign-out and the
// refused sales redraw from. Each is
// created on first use and, when `initialise` is set, loads its data with the
// same-site flag of that moment. They are closed with the provider, newest
// first. The holders work for `session`, which outlives the provider. Tests
// use it on its own as the scope of a pane under test.
class HomePrinting;

class HomeBlocProvider : public QWidget, public BlocProviderScope
{
    Q_OBJECT
public:
    HomeBlocProvider(Session &session, bool initialise, QWidget *parent = nullptr);
    ~HomeBlocProvider() override;

    Cubit *provide(const QMetaObject &type) override;

    InvoiceCubit *invoiceCubit();
    PayCubit *payCubit();
    ProductsCubit *productsCubit();
    DrawerCubit *drawerCubit();
    UnitCubit *unitCubit();
    // The restaurant tables beside the catalogue (created with it).
    TablesCubit *tablesCubit();
    // The offline queue (read again after every recorded sale).
    OfflineQueueCubit *offlineQueueCubit();
    // The print routing of this home; it prints each sale PayCubit completes.
    HomePrinting *printing() const { return _printing; }
    // Whether a sale is being saved now (nothing is created to answer).
    bool checkoutRunning() const;

private:
    void wireCart(InvoiceCubit *cart);
    static CardPurchase cardTerminal();

    Session &_session;
    bool _initialise;
    HomePrinting *_printing;
    InvoiceCubit *_invoice = nullptr;
    PayCubit *_pay = nullptr;
    ProductsCubit *_products = nullptr;
    DrawerCubit *_drawer = nullptr;
    UnitCubit *_unit = nullptr;
    TablesCubit *_tables = nullptr;
    OfflineQueueCubit *_queue = nullptr;
    std::unique_ptr<CartFeedback> _cartFeedback;
    std::unique_ptr<ProductsFeedback> _productsFeedback;
    std::unique_ptr<TablesFeedback> _tablesFeedback;
};
