#pragma once
// A data folder as the demo cashier's till keeps it, for the benchmarks that
// start the real program on a stored catalogue: the session, the start-up
// data, customers and categories of site 10, and `products` catalogue rows
// (catalogue_fixture's products, every one pinned by the back office when
// asked), each linked to a category. A benchmark
// using it gets zorviBackOfficeData() from CMake (zorvi_path_unit).
#include <QApplication>
#include <QFile>
#include <QString>

#include "catalogue_fixture.h"

#include "app/app_main_bloc_provider.h"
#include "core/model/category.h"
#include "core/model/category_products.h"
#include "core/model/customer.h"
#include "core/model/init/init.h"
#include "core/repository/local_store.h"
#include "core/repository/categories_repository.h"
#include "core/repository/customers_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/products_repository.h"
#include "core/repository/site_data.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"

const char *zorviBackOfficeData();

namespace till_store {

// The program's root holder, once its window is up.
inline AppMainBlocProvider *appRoot()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = top->findChild<AppMainBlocProvider *>())
            return found;
    return nullptr;
}

inline Json demo(const char *file)
{
    QFile f(QString::fromUtf8(zorviBackOfficeData()) + QLatin1Char('/') + QLatin1String(file));
    f.open(QIODevice::ReadOnly);
    return Json::parse(f.readAll().toStdString());
}

inline void prepareStore(const QString &dir, int products, bool allPinned = false)
{
    LocalStore store; // the till's, written and closed before the program opens it
    store.init(dir + QStringLiteral("/zorvi_store.sqlite"));
    Json session = {{"token", nullptr}, {"site_id", 10}, {"store_id", 7},
                    {"user", {{"id", 1}, {"en_name", "Demo Cashier"}, {"shift_id", 31}, {"status_shift", 1}}}};
    store.saveMap(session);
    store.saveData(StorageKeys::firstTime, false);
    store.saveData(SiteData::siteKey, QVariant::fromValue<qint64>(10));
    Session till(store);
    InitDataRepository(till).saveInit(Init::fromJson(demo("init_data.json")), 1);
    CustomersRepository(till).saveCustomers(Customers::fromJson(demo("customers.json")));
    const QList<Category> categories = Categories::fromJson(demo("categories.json"));
    QList<CategoryProducts> links;
    for (int i = 0; i < products; ++i)
        links.append(CategoryProducts::fromJson(
            {{"id", i + 1}, {"category_id", *categories[i % categories.size()].id}, {"product_id", 1000 + i}}));
    CategoriesRepository(till).saveCategories(categories, links);
    const ProductsRepository repo{till};
    for (int n = 0; n * ProductsRepository::pageSize < products; ++n) {
        QList<Product> page = catalogue_fixture::page(n * ProductsRepository::pageSize, products);
        if (allPinned)
            for (Product &p : page)
                p.pinned = true;
        repo.saveProducts(page, n + 1, products);
    }
    store.close();
}

} // namespace till_store
