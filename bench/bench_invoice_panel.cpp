// A scanned barcode to the redrawn cart row and totals: the cart finds the
// product among 100,000, reprices a 200-line cart, the row model announces
// the changed row and the panel (offscreen) repaints what changed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/model/product_catalogue.h"
#include "core/repository/local_store.h"
#include "core/session/session.h"
#include "base/app_settings.h"
#include "ui/helper/screen_util.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_fonts.h"
#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/body/invoice/invoice.h"
#include "ui/screens/home/body/invoice/selected_products_list.h"
#include "ui/screens/home/home_bloc_provider.h"

using namespace invoice_panel;

namespace {

constexpr int kProducts = 100000;
constexpr int kLines = 200;

Product catalogueProduct(int i)
{
    Product p;
    p.id = i + 1;
    p.arName = QStringLiteral("منتج رقم %1").arg(i);
    p.enName = QStringLiteral("Product %1").arg(i);
    p.oPrice = 5 + (i % 300) * 0.25;
    p.prices.insert(QStringLiteral("price"), p.oPrice);
    p.availableCount = 1000;
    p.barcode = QString::number(6280000000000LL + i * 7);
    p.taxRate = 15;
    p.taxType = i % 2 == 0;
    p.unitName = QStringLiteral("حبة");
    p.enUnitName = QStringLiteral("Piece");
    p.cost = 1.0;
    return p;
}

struct Scene
{
    QTemporaryDir dir;
    LocalStore local;
    Session session{local}; // the till the panel works for
    ProductCatalogue catalogue;
    Init init;
    std::unique_ptr<HomeBlocProvider> host;
    invoice_panel::Invoice *panel = nullptr;

    Scene()
    {
        qputenv("ZORVI_DATA_DIR", dir.path().toUtf8());
        AppSettings::reload();
        local.init();
        local.saveData(QStringLiteral("sounds"), false);
        AppFonts::load();
        session.language = QStringLiteral("ar");
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("ar")));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        ScreenUtil::setWindowSize(QSizeF(1920, 1080));
        QList<Product> products;
        products.reserve(kProducts);
        for (int i = 0; i < kProducts; ++i)
            products.append(catalogueProduct(i));
        catalogue.append(products);
        init.zatcaPhase2 = true;
        host = std::make_unique<HomeBlocProvider>(session, false);
        InvoiceCubit *cart = host->invoiceCubit();
        cart->setContext(CartContext{.startupData = [this]() -> const Init * { return &init; },
                                     .catalogue = [this]() -> const ProductCatalogue * { return &catalogue; }});
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new invoice_panel::Invoice(session, host.get());
        layout->addWidget(panel);
        host->resize(760, 1000);
        host->show();
        QCoreApplication::processEvents();
        for (int i = 0; i < kLines; ++i)
            cart->scanBarcode(catalogue.at(i * 450).barcode.value());
        QCoreApplication::processEvents();
    }
    ~Scene()
    {
        host.reset();
        local.close();
    }
};

// A scan of a product already in the cart: its line counts one more.
void BM_ScanCountsALine(benchmark::State &state)
{
    Scene scene;
    InvoiceCubit *cart = scene.host->invoiceCubit();
    if (cart->selectedProducts().size() != kLines) {
        state.SkipWithError("cart not filled");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        // The newest lines are the ones on screen.
        cart->scanBarcode(scene.catalogue.at((kLines - 1 - (k++ % 10)) * 450).barcode.value());
        QCoreApplication::processEvents(); // the changed row and the totals are painted
    }
    state.counters["lines"] = double(cart->selectedProducts().size());
    state.counters["rows"] = double(scene.panel->selectedProducts()->model()->rowCount());
}

// A scan of a product not yet in the cart: a new row on top (then removed
// again untimed, so the cart stays at 200 lines).
void BM_ScanAddsALine(benchmark::State &state)
{
    Scene scene;
    InvoiceCubit *cart = scene.host->invoiceCubit();
    int k = 0;
    for (auto _ : state) {
        cart->scanBarcode(scene.catalogue.at(99000 + (k++ % 900)).barcode.value());
        QCoreApplication::processEvents();
        state.PauseTiming();
        cart->deleteProduct(cart->selectedProducts().size() - 1);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(cart->selectedProducts().size());
}

} // namespace

BENCHMARK(BM_ScanCountsALine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanAddsALine)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
