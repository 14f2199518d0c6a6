/*
 * Shows a finished sale in a dialog and reports the user's choice as a future. The body is built
 * first, from the sale and the start-up data; the two round buttons and the cancel button then all
 * end in the finish lambda, which records the first choice and closes the dialog. The future is
 * completed once the dialog's own future is done, with false from the print button, true from the
 * PDF button and an empty value otherwise. The callbacks keep their common state in shared
 * pointers, since they run after showMiniInvoice() has returned.
 */
#include "ui/screens/home/body/invoice/mini_invoice.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>
#include <memory>

#include "core/pricing/money.h"
#include "core/model/init/init.h"
#include "core/model/invoice.h"
#include "ui/helper/app_date_formatter.h"
#include "core/helpers/app_name.h"
#include "ui/resources/app_colors.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/body/invoice/pre_invoice_info.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"

namespace invoice_panel {

using namespace size_literals;

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::grey().name()));
    return line;
}

// A round button with one of the program's icons, drawn white.
AppButton *roundButton(const QColor &color, char16_t icon, const QString &name, std::function<void()> onTap,
                       QWidget *parent)
{
    auto *picture = new AppImage(AppImageOptions{.imagePath = AppBarIcon::iconAsset(icon),
                                                 .width = 22,
                                                 .boxFit = BoxFit::Contain,
                                                 .color = AppColors::white()});
    // The radius is half the side, which turns the square into a circle.
    auto *button = new AppButton(color,
                                 AppButtonOptions{.child = picture,
                                                  .width = 50_w, .height = 50_w,
                                                  .borderRadius = BorderRadius::all(25_w), .onTap = std::move(onTap)},
                                 parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// The leading :: picks the sale record, as this namespace has its own Invoice, the panel widget.
// Payments by methods 1 and 7, with only 1 known, as Cash, give "Cash, 7": an id without a match
// stands in for the name. Two payments by one method name it twice.
QString miniInvoicePaymentText(const ::Invoice &sale, const Init *startupData, bool quickPay, const QString &language)
{
    if (quickPay || !sale.payments)
        return {};
    QStringList names;
    for (const Payments &payment : *sale.payments) {
        const QString id = payment.methodId.value_or(QString());
        QString name = id;
        if (startupData && startupData->paymentMethods) {
            for (const PaymentMethods &method : *startupData->paymentMethods) {
                // The payment carries its id as text and the method as a number, so the number is
                // turned into text to compare. A missing payment id is empty and matches no
                // method.
                if (method.id && QString::number(*method.id) == id) {
                    name = AppName::translate(method.arName, method.enName, language);
                    break;
                }
            }
        }
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

QFuture<std::optional<bool>> showMiniInvoice(const QWidget *context, const ::Invoice &sale, MiniInvoiceOptions options)
{
    // QPromise cannot be copied, so a shared pointer lets the continuation at the end keep it
    // alive.
    auto promise = std::make_shared<QPromise<std::optional<bool>>>();
    promise->start();
    // Two levels: the outer says whether a choice was made, the inner is the choice itself, where
    // empty means finishing without printing.
    auto decided = std::make_shared<std::optional<std::optional<bool>>>();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setSpacing(0);
    column->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("process_completed"),
                                                 .color = AppColors::greenLight(), .size = 18_sp, .fontWeight = 600,
                                                 .textAlign = Qt::AlignHCenter, .mainAxisAlignment = Qt::AlignCenter},
                                  body));
    column->addSpacing((20_h).rounded());
    // Without start-up data the amount is shown with no currency.
    const QString currency = options.startupData ? AppText::currency(options.startupData->currency) : QString();
    column->addWidget(new AppText(AppTextOptions{.text = sale.total.value_or(Money()).text() + QLatin1Char(' ') + currency,
                                                 .color = AppColors::primaryColorLight(), .size = 24_sp,
                                                 .fontWeight = 700, .textAlign = Qt::AlignHCenter,
                                                 .mainAxisAlignment = Qt::AlignCenter},
                                  body));
    column->addSpacing((10_h).rounded());
    column->addWidget(divider(body));
    column->addWidget(new PreInvoiceInfo(QStringLiteral("invoice_no"), sale.invoiceNo.value_or(QString()), body));
    column->addWidget(new PreInvoiceInfo(QStringLiteral("paymentMethod"),
                                         miniInvoicePaymentText(sale, options.startupData, options.quickPay, options.language), body));
    column->addWidget(new PreInvoiceInfo(QStringLiteral("date"), AppDateFormatter::getDate(sale.invoiceDate, QStringLiteral("yMd"), false),
                                         body));
    column->addWidget(new PreInvoiceInfo(QStringLiteral("time"), AppDateFormatter::getDate(sale.invoiceDate, QStringLiteral("jm"), false),
                                         body));
    column->addWidget(divider(body));
    column->addSpacing((10_h).rounded());

    // The callbacks may outlast the body, so they watch it instead of relying on it.
    QPointer<QWidget> bodyGuard(body);
    // The parameter is an optional<bool>, so an empty result still fills the outer level;
    // assigning std::nullopt directly would clear it instead. The choice is stored before close(),
    // because the continuation reads it once the dialog has closed.
    const auto finish = [decided, bodyGuard](std::optional<bool> result) {
        if (decided->has_value())
            return; // the first choice holds
        *decided = result;
        if (bodyGuard)
            if (DialogFrame *frame = DialogFrame::of(bodyGuard))
                frame->close();
    };
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(roundButton(AppColors::primaryColorLight(), char16_t(0xE80A), QStringLiteral("miniInvoicePrint"),
                                   [finish] { finish(false); }, body));
    buttons->addSpacing((20_w).rounded());
    buttons->addWidget(roundButton(AppColors::primaryColorAccentLight(), char16_t(0xE80B),
                                   QStringLiteral("miniInvoicePdf"), [finish] { finish(true); }, body));
    buttons->addStretch();
    column->addLayout(buttons);
    column->addSpacing((30_h).rounded());

    AppAlertDialogOptions dialog;
    dialog.children = {body};
    dialog.confirmText = std::nullopt;
    dialog.cancelText = QStringLiteral("finish_wo_printing");
    // Copied for the callback, which runs after options is gone. The sale and the start-up data
    // are read only while the body is built, so they need to last just for this call.
    const auto openCashDrawer = options.openCashDrawer;
    dialog.onCancel = [decided, openCashDrawer, finish] {
        // Checked here and not only in finish(), so that a second tap, or one after a print
        // choice, does not open the drawer.
        if (decided->has_value())
            return;
        if (openCashDrawer)
            openCashDrawer();
        finish(std::nullopt);
    };
    dialog.dismissible = true;
    dialog.large = true;
    // A tap outside and finishing without printing both give the caller an empty value; they
    // differ only in the drawer.
    AppDialogs::showAlertDialog(context, std::move(dialog)).then([promise, decided] {
        // Closed by a tap outside: nothing chosen, the drawer stays shut.
        promise->addResult(decided->has_value() ? **decided : std::optional<bool>());
        promise->finish();
    });
    return promise->future();
}

} // namespace invoice_panel
