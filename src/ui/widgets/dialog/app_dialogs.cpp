/*
 * Builds the error, warning and general dialogs along one path: fill a DialogFrameOptions, wrap
 * the content, hand both to a DialogFrame and open it. The error and warning dialogs return the
 * frame and drop the future that open() gives, while the general one returns that future and uses
 * a bare frame. Margins are passed as functions of the window size, so the frame computes them
 * afresh whenever it places the card.
 */
#include "ui/widgets/dialog/app_dialogs.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/sound.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_bloc_scope.h"
#include "ui/widgets/dialog/dialog_message.h"
#include "ui/widgets/dialog/dialog_frame.h"

namespace {

// A body with blank space around it, in design units that follow the window.
class PaddedBody : public BuildableWidget
{
public:
    PaddedBody(QWidget *content, double horizontalW, double verticalH)
        : _horizontal(horizontalW), _vertical(verticalH)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(content);
        // Needs the layout created above, since build() dereferences layout(). Called from a
        // constructor, it runs this class's own version.
        build();
    }

protected:
    void build() override
    {
        const int side = Length::w(_horizontal).rounded();
        const int vertical = Length::h(_vertical).rounded();
        layout()->setContentsMargins(side, vertical, side, vertical);
    }

private:
    double _horizontal;
    double _vertical;
};

} // namespace

DialogFrame *AppDialogs::showErrorDialog(const QWidget *context, ErrorDialogOptions options)
{
    auto *message = new DialogMessage(options.error);
    DialogFrameOptions frame;
    frame.kind = DialogFrameOptions::Kind::Error;
    // A third on each side leaves the card the middle third: a window 1200 wide gives margins of
    // 400 and a card of 400.
    frame.margins = [](const QSize &window) {
        const int third = window.width() / 3;
        return QMargins(third, 65, third, Length::h(10).rounded());
    };
    frame.dismissible = true;
    frame.confirm = DialogFrameButton{options.confirmText, AppColors::primaryColorAccentLight(), options.onOkTap};
    // The empty action makes cancel only close the dialog, which the frame's button does before
    // running any action.
    if (options.cancel)
        frame.cancel = DialogFrameButton{QStringLiteral("cancel"), AppColors::red(), {}};
    auto *dialog = new DialogFrame(new PaddedBody(message, 0, 20), std::move(frame));
    dialog->open(context);
    sound(failureSound);
    return dialog;
}

DialogFrame *AppDialogs::showWarningDialog(const QWidget *context, WarningDialogOptions options)
{
    // A null body becomes an empty widget, so the frame still has content to lay out and to search
    // for text fields.
    QWidget *body = options.body ? options.body : new QWidget;
    DialogFrameOptions frame;
    frame.kind = DialogFrameOptions::Kind::Warning;
    frame.margins = [](const QSize &window) {
        const int third = window.width() / 3;
        return QMargins(third, 65, third, 10);
    };
    frame.dismissible = options.dismissible;
    frame.confirm = DialogFrameButton{options.confirmText, AppColors::primaryColorAccentLight(), options.onOkTap};
    auto *dialog = new DialogFrame(new PaddedBody(body, 20, 20), std::move(frame));
    dialog->open(context);
    return dialog;
}

QFuture<void> AppDialogs::showAlertDialog(const QWidget *context, AppAlertDialogOptions options)
{
    // The payment holder's own preparation for a new checkout runs here too
    // once it has one; for now the holder is only handed on.
    if (options.isPay && !options.payCubit)
        options.payCubit = BlocProvider::of<PayCubit>(context);
    if (!options.payContext)
        options.payContext = const_cast<QWidget *>(context);
    // Copied now because options is moved into the dialog below and must not be read after that.
    const bool isPay = options.isPay;
    const bool isUnit = options.isUnit;
    const bool large = options.large;
    DialogFrameOptions frame;
    frame.kind = DialogFrameOptions::Kind::None;
    frame.bare = true;
    frame.blurBehind = !options.modeless;
    frame.modeless = options.modeless;
    frame.dismissible = options.dismissible;
    auto *dialog = new AppAlertDialog(std::move(options));
    // The card narrows the sides where its content needs the room: a text
    // that must be whole is not cut by a small dialog.
    frame.margins = [large, content = QPointer<AppAlertDialog>(dialog)](const QSize &window) {
        int side = Length::w(large ? 100 : 300).rounded();
        // Half the free width, kept between 10 units and the default side. At a scale of 1, with a
        // window of 1200 and a default of 300, content needing 900 gives 150, while content
        // needing 400 would give 400 and is capped at 300. The QPointer covers a dialog destroyed
        // before the frame asks again.
        if (content)
            side = std::clamp((window.width() - content->minimumSizeHint().width()) / 2, Length::w(10).rounded(), side);
        const int vertical = Length::h(25).rounded();
        return QMargins(side, vertical, side, vertical);
    };
    auto *frameWidget = new DialogFrame(blocProviders(context, dialog, isPay, isUnit), std::move(frame));
    return frameWidget->open(context);
}

QWidget *AppDialogs::blocProviders(const QWidget *context, AppAlertDialog *dialog, bool isPay, bool isUnit)
{
    Q_UNUSED(context)
    if (!isPay && !isUnit)
        return dialog;
    QList<Cubit *> cubits;
    // The units holder first, then the payment holder: the caller's own
    // instances, not new ones.
    if (isUnit && dialog->options().unitCubit)
        cubits << dialog->options().unitCubit.data();
    if (isPay && dialog->options().payCubit)
        cubits << dialog->options().payCubit.data();
    // With no holder set the list is empty, and the scope then answers every lookup with null.
    return new DialogBlocScope(dialog, cubits);
}
