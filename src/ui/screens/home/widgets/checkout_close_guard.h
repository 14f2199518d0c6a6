#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Keeps the window open while a sale is being saved. A card charged by the
// terminal is recorded only when the checkout that asked for it ends; a window
// closed in between would leave a paid sale on neither the back office nor
// the local queue. The cashier is told and can close once the sale is saved.
class CheckoutCloseGuard : public QObject
{
    Q_OBJECT
public:
    // `scope` is a widget of the guarded window; `running` tells whether a
    // checkout is on its way.
    CheckoutCloseGuard(QWidget *scope, std::function<bool()> running);

    // The notice shown when a close is refused.
    static inline const QString refusedNotice = QStringLiteral("paymentInProgress");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> _scope;
    std::function<bool()> _running;
};
