#pragma once

#include <QImage>
#include <QColor>
#include <QFuture>
#include <QMargins>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/helper/focus_return.h"

template <typename T>
class QPromise;
class AppButton;
class DialogCard;

// A button of the dialog frame: its locale key, colour and action. The frame
// closes the dialog first and then runs the action.
struct DialogFrameButton
{
    QString translation;
    QColor color;
    std::function<void()> action;
};

struct DialogFrameOptions
{
    enum class Kind { None, Error, Warning };

    Kind kind = Kind::None;
    // The card's distance from the window's edges, from the window size.
    std::function<QMargins(const QSize &window)> margins;
    bool dismissible = true; // closed by a tap outside the card and by Escape
    // Frame buttons, cancel first and confirm second, each half the row.
    std::optional<DialogFrameButton> cancel;
    std::optional<DialogFrameButton> confirm;
    // Without a kind, buttons or padding: the body draws its own card.
    bool bare = false;
    int slideMs = 300;
    // The window behind the dialog is shown blurred (Gaussian, sigma 4) under the backdrop.
    bool blurBehind = false;
    // The card alone, over the window and beside the work: no backdrop, the
    // keyboard stays where it was, and a press anywhere outside the card
    // closes it and still reaches what it was meant for. For what opens by
    // itself while the cashier works (a chosen customer's notes): a click
    // already on its way never lands on it.
    bool modeless = false;
};

// A modal dialog over the window: a backdrop of black at 54 % and a card in
// the middle that slides in from the bottom, with an optional error or
// warning picture above it and up to two buttons. It lives on a pop-up route
// of the navigator (or directly over the window where there is none).
class DialogFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int backdropAlpha = 138; // 54 % of 255

    DialogFrame(QWidget *body, DialogFrameOptions options);
    ~DialogFrame() override;

    // Shows the frame over the window of the context. Completes when the
    // dialog has been closed (by a button, a tap outside, Escape, or
    // navigation that removed it).
    QFuture<void> open(const QWidget *context);
    // Closes the dialog (its route). Safe to call more than once.
    void close();
    // The dialog around a widget, or null.
    static DialogFrame *of(const QWidget *widget);

    const DialogFrameOptions &options() const { return _options; }
    QWidget *body() const { return _body; }
    QWidget *card() const;
    AppButton *confirmButton() const { return _confirm; }
    AppButton *cancelButton() const { return _cancel; }
    bool isClosing() const { return _closing; }
    bool isSliding() const { return _slide.state() == QAbstractAnimation::Running; }
    // Where the card rests once it has slid in.
    QRect cardGeometry() const;
    // The blurred picture of what lies behind the dialog (blurBehind); null without.
    const QImage &behind() const { return _behind; }
    // What Enter does: the confirm button's action (or the only button's, or
    // that of a body button carrying defaultActionProperty); none when the
    // dialog has no such button.
    std::function<void()> defaultAction() const;
    // A button with this property set to true is its dialog's Enter.
    static constexpr const char *defaultActionProperty = "dialogDefaultAction";

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    AppButton *makeButton(const DialogFrameButton &button);
    void placeCard();
    void finish();
    void captureBehind();
    bool fieldSubmitsItself() const;
    QWidget *firstTextField() const;
    void runDefaultAction();

    DialogFrameOptions _options;
    QWidget *_body;
    DialogCard *_card;
    AppButton *_confirm = nullptr;
    AppButton *_cancel = nullptr;
    QVariantAnimation _slide;
    bool _closing = false;
    bool _overWindow = false; // shown without a navigator
    std::shared_ptr<QPromise<void>> _done;
    QImage _behind;
    FocusReturn _focusReturn;
};

// The card of a dialog frame: the optional kind picture above a rounded
// panel that holds the body and the buttons.
class DialogCard : public QWidget
{
    Q_OBJECT
public:
    DialogCard(DialogFrameOptions::Kind kind, bool bare, QWidget *parent);
    int headerHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DialogFrameOptions::Kind _kind;
    bool _bare;
};
