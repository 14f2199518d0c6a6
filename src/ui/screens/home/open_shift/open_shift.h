#pragma once

#include <QFuture>
#include <QPointer>

#include "ui/helper/rebuild.h"

class QLineEdit;
class AppButton;
class AppText;
class Session;

// Shows the open-shift dialog over the context's navigator and completes
// when it has closed. Only one exists at a time: while one shows, a call
// shows nothing and completes at once. The dialog cannot be dismissed; it
// closes when the shift is open, or (only with allowLogout) when the
// cashier signs out with its "logout" button.
QFuture<void> openShift(Session &session, QWidget *context, bool allowLogout = true);
// Whether an open-shift dialog is showing.
bool isOpenShiftShowing();

// The dialog: the title "open_shift", the amount field "open_box_amount",
// the confirm button "open" and, when allowed, the cancel button "logout",
// on a darkened backdrop.
class OpenShiftDialog : public BuildableWidget
{
    Q_OBJECT
public:
    // Signing out from it signs out of `session`.
    OpenShiftDialog(Session &session, bool allowLogout, QWidget *parent = nullptr);

    QLineEdit *amountField() const { return _amount; }
    AppButton *confirmButton() const { return _confirm; }
    AppButton *cancelButton() const { return _cancel; }
    QWidget *card() const { return _card; }

    // Keeps only what the amount pattern [-+]?[0-9]*\.?[0-9]* matches, in
    // order: signs, digits and points stay, every other character goes.
    static QString filterAmount(const QString &text);

    void confirm();
    void cancel();
    // Closes this very dialog, whatever lies above it.
    void close();

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The cashier types the amount at once.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCard();

    Session &_session;
    bool _allowLogout;
    QWidget *_card = nullptr;
    QWidget *_header = nullptr;
    AppText *_title = nullptr;
    QLineEdit *_amount = nullptr;
    AppButton *_confirm = nullptr;
    AppButton *_cancel = nullptr;
};
