#include "ui/screens/home/refused_invoices/refused_at_start.h"

#include <QPointer>
#include <QTimer>
#include <optional>

#include "base/app_settings.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/repository/customers_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/products_repository.h"
#include "core/session/session.h"
#include "ui/helper/bloc_provider.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_message.h"

namespace {

template <typename Read>
auto readOrNone(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const std::exception &) {
        return {}; // the list screen says why it cannot be read
    }
}

} // namespace

void tellRefusedAtStart(Session &session, QWidget *home)
{
    // Once per run of this machine's data: sign-out and sign-in say nothing more.
    static QString toldFor;
    const QString data = AppSettings::current().dataPath();
    if (toldFor == data)
        return;
    toldFor = data;
    QTimer::singleShot(0, home, [session = &session, home = QPointer<QWidget>(home)] {
        if (!home)
            return;
        // The home's queue holder; a window under no provider reads through one of its own.
        std::optional<OfflineQueueCubit> own;
        OfflineQueueCubit *queue = BlocProvider::of<OfflineQueueCubit>(home);
        if (!queue)
            queue = &own.emplace(*session);
        queue->refreshRefused();
        const QList<RefusedInvoice> sales = queue->refused();
        const auto customers = readOrNone([session] { return CustomersRepository(*session).refusedCustomers(); });
        const auto products = readOrNone([session] { return ProductsRepository(*session).refusedProducts(); });
        qsizetype unknownCards = 0;
        for (const RefusedInvoice &sale : sales)
            unknownCards += sale.message == InvoiceRepository::cardAnswerUnknown ? 1 : 0;
        const qsizetype otherSales = sales.size() - unknownCards;
        if (sales.isEmpty() && customers.isEmpty() && products.isEmpty())
            return;
        QStringList lines{AppText::translate(home, QStringLiteral("refusedAtStart"))};
        const auto line = [&](const char *key, qsizetype count) {
            if (count > 0)
                lines << QStringLiteral("• ") + AppText::translate(home, QLatin1String(key)).arg(count);
        };
        line("refusedAtStartCards", unknownCards);
        line("refusedAtStartSales", otherSales);
        line("refusedAtStartCustomers", customers.size());
        line("refusedAtStartProducts", products.size());
        AppAlertDialogOptions options;
        options.title = QStringLiteral("refusedInvoices");
        // Wrapped onto as many lines as each needs: the counts and what to
        // do are read whole in a small window too.
        for (const QString &line : std::as_const(lines)) {
            auto *text = new DialogMessage(line);
            text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            options.children.append(text);
        }
        options.cancelText = QStringLiteral("close");
        options.modeless = true; // beside the work: the till opens as usual
        options.large = true; // its lines whole, wrapped
        AppDialogs::showAlertDialog(home, std::move(options));
    });
}
