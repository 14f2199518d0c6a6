/*
 * Shows the restaurant's notices and orders, and lets the user pick a table for a transfer. The
 * stored context becomes null once its widget is gone; the session is held by reference and must
 * outlive this object. chooseTable builds a dropdown inside a dialog, and the pick travels through
 * a shared optional that is read when the dialog's future completes.
 */
#include "ui/helper/app_tables_feedback.h"

#include <QVBoxLayout>
#include <memory>

#include "core/cubit/home/products/tables_cubit.h"
#include "core/utils/text_editing_controller.h"
#include "ui/helper/app_toast.h"
#include "ui/screens/home/menu_order/menu_order.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/cart_dropdown_link.h"

void AppTablesFeedback::notification(const QString &title, const QString &body)
{
    AppToast::notification(title, body);
}

void AppTablesFeedback::toast(const QString &key)
{
    AppToast::toast(key, _context.data());
}

void AppTablesFeedback::showOrder(const Order &order)
{
    MenuOrder::showOrder(_session, _context.data(), order);
}

QFuture<std::optional<Table>> AppTablesFeedback::chooseTable(const QWidget *context, const QList<Table> &free,
                                                             const QList<Table> &all)
{
    const QWidget *over = context ? context : _context.data();
    // Shared ownership keeps the value alive after this function returns, for both the selection
    // handler and the continuation. Without a pick it stays empty and the future yields nullopt.
    auto chosen = std::make_shared<std::optional<Table>>();
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *controller = new TextEditingController(holder);
    SearchableDropdownOptions options;
    options.key = QStringLiteral("TablesSearchableDropdown");
    options.showSelectedItem = false;
    auto *dropdown = new SearchableDropdown<Table>(
        TablesCubit::translation(std::nullopt), [](const Table &t) { return TablesCubit::translation(t); }, free,
        QStringLiteral("no_tables"),
        [chosen, holder](const std::optional<Table> &table) {
            if (!table)
                return;
            *chosen = table;
            // The pick is stored before the frame closes, so the continuation finds it.
            if (DialogFrame *frame = DialogFrame::of(holder))
                frame->close();
        },
        [all](const QString &text) {
            const QString number = text.trimmed();
            if (number.isEmpty())
                return all;
            QList<Table> hits;
            // Whole numbers are compared, not prefixes: "1" finds table 1 but not 12. Tables
            // without a number never match.
            for (const Table &t : all)
                if (t.tableNumber && QString::number(qint64(t.tableNumber->value())) == number)
                    hits.append(t);
            return hits;
        },
        controller, options, holder);
    linkToCart(dropdown);
    layout->addWidget(dropdown);
    AppAlertDialogOptions dialog;
    dialog.title = QStringLiteral("transferTable");
    dialog.children = {holder};
    dialog.large = false;
    return AppDialogs::showAlertDialog(over, std::move(dialog)).then([chosen] { return *chosen; });
}
