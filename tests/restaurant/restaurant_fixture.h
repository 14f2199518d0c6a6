/*
 * Runs the tables holder against a local back office and replaces the user's side of it with
 * recorders. Constructing the fixture signs in, opens the local store and wires the holder to a
 * catalogue, a feedback object and a two-callback cart. No tables are loaded until start() is
 * called, which also opens the realtime channel, so a test calls it before pushing events. Tests
 * then drive the holder or the server and read the outcome from the recorded lists, or compare
 * tablesText() before and after.
 */
#pragma once

#include <QDir>

#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/helpers/web_socket_helper/web_socket_helper.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/model/user_model.h"
#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"
#include "realtime_server.h"
#include "store_fixture.h"
#include "test_support.h"

// What the tables told the cashier, and the table the next transfer picks.
class RecordingTablesFeedback : public TablesFeedback
{
public:
    QList<std::pair<QString, QString>> notifications;
    QStringList toasts;
    QList<Order> shownOrders;
    // Left empty, the transfer is answered with no table, as is an id that isn't in the list.
    std::optional<qint64> transferTo;

    void notification(const QString &title, const QString &body) override { notifications.append({title, body}); }
    void toast(const QString &key) override { toasts << key; }
    void showOrder(const Order &order) override { shownOrders << order; }
    QFuture<std::optional<Table>> chooseTable(const QWidget *, const QList<Table> &, const QList<Table> &all) override
    {
        // Searches the full list, not the unnamed one before it, so a test can pick the table
        // itself or an occupied one and see the transfer refused.
        for (const Table &t : all)
            if (transferTo && t.id == transferTo)
                return QtFuture::makeReadyFuture(std::optional<Table>(t));
        return QtFuture::makeReadyFuture(std::optional<Table>());
    }
};

// The back office over TLS with its realtime server, store 7 of site 10
// signed in, a fresh local store, and the tables holder beside a catalogue
// whose cart records what it was handed.
class RestaurantFixture : public StoreFixture
{
public:
    static inline const QString channel = QStringLiteral("pos-channel-10");

    RestaurantFixture()
    {
        session.language = QStringLiteral("en");
        bo = std::make_unique<BackOfficeFixture>(0);
        // Awaited first, because the REST client started next is given these tokens.
        await(auth.setToken(bo->backOffice().issueToken(1)));
        startRestClient(session, auth.tokens());
        // The database sits in the back office's data directory, so the destructor closes it
        // before resetting bo.
        store.init(QDir(bo->dataDir()).filePath(QStringLiteral("store.sqlite")));
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("en")));
        store.saveMap(UserModel{1, std::nullopt, 10, 7, std::nullopt}.toJson());
        products = std::make_unique<ProductsCubit>(session);
        tables = std::make_unique<TablesCubit>(session, products.get());
        tables->setFeedback(&feedback);
        TablesCart cart;
        cart.selectPending = [this](const PendingInvoice &order, const QWidget *) {
            // Recorded before the answer is given, so a declined order still counts in taken;
            // acceptOrders is read at each call, so a test can flip it midway.
            taken << order;
            return QtFuture::makeReadyFuture(acceptOrders);
        };
        cart.selectProduct = [this](const Product &p) { rentProducts << p; };
        tables->setCart(cart);
    }
    ~RestaurantFixture()
    {
        WebSocketHelper::close();
        // Goes before products, to which it was given a raw pointer.
        tables.reset();
        products.reset();
        store.close();
        bo.reset();
    }

    BackOffice &backOffice() { return bo->backOffice(); }
    RealtimeServer *server() { return bo->backOffice().realtime(); }

    // Loads the tables from the back office and opens the channel.
    void start()
    {
        await(tables->init(false));
        WebSocketHelper::connect(session.store(), session.api().trust());
        // Waits for the subscription, since a broadcast sent earlier would reach no client.
        QTRY_COMPARE_WITH_TIMEOUT(server()->subscriptions(), QStringList{channel}, 15000);
    }

    // A table's record as the back office words it, with an order of lines.
    static Json tableWithOrder(qint64 id, qint64 number, qint64 orderId)
    {
        // The amounts agree: 3 teas at 10 make the sub_total 30, 15% tax adds 4.5, and the total
        // is 34.5.
        return Json{{"id", id},
                    {"table_number", number},
                    {"availability", 1},
                    {"section_id", 1},
                    {"order",
                     {{"id", orderId},
                      {"status", 11},
                      {"coming_from", "menu"},
                      {"table_id", id},
                      {"total", 34.5},
                      {"sub_total", 30},
                      {"tax", 4.5},
                      {"customer", {{"id", 3}, {"ar_name", "عميل"}, {"en_name", "Walk-in"}}},
                      {"products", Json::array({Json{{"id", 1}, {"ar_name", "شاي"}, {"en_name", "Tea"}, {"price", 10},
                                                     {"count", 3}, {"tax_rate", 15}}})}}}};
    }

    // The tables as JSON, to compare before and after.
    QString tablesText() const
    {
        Json all = Json::array();
        for (const Table &t : tables->tables())
            all.push_back(t.toJson());
        return QString::fromStdString(all.dump());
    }

    std::unique_ptr<BackOfficeFixture> bo;
    AuthRepository auth;
    RecordingTablesFeedback feedback;
    std::unique_ptr<ProductsCubit> products;
    std::unique_ptr<TablesCubit> tables;
    QList<PendingInvoice> taken;
    QList<Product> rentProducts;
    bool acceptOrders = true;
};
