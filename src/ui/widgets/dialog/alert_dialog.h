#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"

// The buttons along a dialog's foot: a comfortable target for the mouse
// and the touch screen, captions as large as the texts above them.
namespace dialog_actions {
inline constexpr Length height = Length::h(22);
inline constexpr Length captionSize = Length::sp(11);
} // namespace dialog_actions

class AppButton;
class AppText;
class CheckoutButton;
class Cubit;

// What a general dialog shows; set from the parameters of
// AppDialogs::showAlertDialog.
struct AppAlertDialogOptions
{
    QString title;                          // locale key of the header; no header when empty
    QList<QWidget *> headerActions;         // at the end of the header
    QList<QWidget *> children;              // the content, top to bottom (taken over)
    std::optional<QString> confirmText;     // no confirm button when absent; "pay" makes the checkout button
    std::optional<QString> cancelText = QStringLiteral("cancel"); // no cancel button when absent
    bool hasActions = true;                 // whether the button row is shown at all
    std::function<void()> onConfirm;        // given: the action decides whether the dialog closes
    std::function<void()> onCancel;
    std::function<void()> onReachEnd;       // the content was scrolled to its very end
    QPointer<QWidget> payContext;           // handed to the checkout
    bool isPay = false;                     // rebuild on the payment holder's states
    bool isUnit = false;                    // provide the caller's units holder again
    bool dismissible = true;
    bool large = true;
    // Shown beside the work, not over it (see DialogFrameOptions::modeless).
    bool modeless = false;
    // The caller's holders; found above the caller's context when not given.
    QPointer<Cubit> payCubit;
    QPointer<Cubit> unitCubit;
    // What the "pay" button starts (the payment holder's finishPayment).
    std::function<void(QWidget *payContext)> checkout;
};

// The content of a general dialog: a card in the theme's card colour with
// corners of 7.5 radius units, a green header bar with the translated title,
// the children in a scrollable column, and a row of up to two buttons.
class AppAlertDialog : public BuildableWidget
{
    Q_OBJECT
public:
    explicit AppAlertDialog(AppAlertDialogOptions options, QWidget *parent = nullptr);

    const AppAlertDialogOptions &options() const { return _options; }
    QWidget *header() const { return _header; }
    AppText *titleText() const { return _title; }
    AppButton *confirmButton() const { return _confirm; }
    AppButton *cancelButton() const { return _cancel; }
    CheckoutButton *checkoutButton() const { return _checkout; }
    QScrollArea *content() const { return _scroll; }
    // How often the card was rebuilt on a holder's state.
    int rebuildCount() const { return _rebuilds; }

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildHeader();
    QWidget *_buildPopUpContent();
    QWidget *_buildConfirmButton();
    AppButton *_buildCancelButton();
    void blocBuilders();
    void closeDialog();

    AppAlertDialogOptions _options;
    QWidget *_header = nullptr;
    AppText *_title = nullptr;
    QWidget *_actions = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    AppButton *_confirm = nullptr;
    AppButton *_cancel = nullptr;
    CheckoutButton *_checkout = nullptr;
    int _rebuilds = 0;
};

// A scroll area as tall as its content (up to what the dialog allows).
class DialogScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Wrapped text inside asks for the height its lines need at the width
    // the dialog gives it, so a long question is shown whole, not scrolled.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
