/*
 * Binds the cart's questions to the pop-ups that ask them. cartPopUps fills a CartPrompts with
 * callbacks that each check the context before opening and hand back a future, already finished
 * with nothing or false when the context is gone. confirmDialog builds the yes/cancel question
 * itself and turns the dialog's closing into a bool.
 */
#include "ui/screens/home/body/invoice/pop_ups/cart_pop_ups.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "core/model/product.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/customer_sizes.h"
#include "ui/screens/home/body/invoice/pop_ups/options_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/price_pop_up.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/dialog/dialog_message.h"

CartPrompts cartPopUps(Session &session, QWidget *context)
{
    // The prompts outlive nothing: a context that is gone counts as dismissed.
    const QPointer<QWidget> guard(context);
    CartPrompts prompts;
    // The session is held by plain pointer, so it must outlive the prompts; only the context is
    // guarded.
    prompts.chooseOptions = [s = &session, guard](const Product &product, const std::optional<Product> &lineProduct) {
        if (!guard)
            return QtFuture::makeReadyFuture(std::optional<Product>{});
        return chooseOptions(*s, guard.data(), product, lineProduct);
    };
    prompts.customerSizes = [s = &session, guard] {
        if (!guard)
            return QtFuture::makeReadyFuture(std::optional<Size>{});
        return customerSizes(*s, guard.data());
    };
    prompts.addPrice = [guard] {
        if (!guard)
            return QtFuture::makeReadyFuture(std::optional<double>{});
        return addPrice(guard.data());
    };
    prompts.confirm = [guard](const QString &titleKey, const QString &text) {
        if (!guard)
            return QtFuture::makeReadyFuture(false);
        return confirmDialog(guard.data(), titleKey, text);
    };
    return prompts;
}

QFuture<bool> confirmDialog(QWidget *context, const QString &titleKey, const QString &text)
{
    // Shared by the button's callback and the continuation, which may both run after this function
    // has returned. It stays false unless "yes" is tapped.
    auto yes = std::make_shared<bool>(false);
    // Wrapped onto as many lines as the question needs: never cut.
    auto *message = new DialogMessage(text);
    AppAlertDialogOptions options;
    options.title = titleKey;
    options.large = false;
    options.children = {message};
    options.confirmText = QStringLiteral("yes");
    options.cancelText = QStringLiteral("cancel");
    // The answer is stored before the frame closes, so the continuation can't read it too early.
    options.onConfirm = [yes, message] {
        *yes = true;
        if (DialogFrame *frame = DialogFrame::of(message))
            frame->close();
    };
    return AppDialogs::showAlertDialog(context, std::move(options))
        .then(futureAnchor(), [yes] { return *yes; });
}
