#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/cubit/home/invoice/invoice_cubit_hooks.h"

// The cart's sounds, notices and dialogs as the main window gives them:
// sounds through the one player (and its "sounds" switch), notices as toasts,
// the no-access dialog, the error dialog and the network-error page.
// The customer-notes dialog is built by the invoice panel, which hands it in.
class AppCartFeedback : public CartFeedback
{
public:
    // context: where the no-access dialog finds the holders that reload the
    // start-up data (the home screen's provider).
    // showCustomerNotes(modeless): the notes dialog, beside the work when modeless.
    explicit AppCartFeedback(const QWidget *context = nullptr, std::function<void(bool)> showCustomerNotes = {});
    // The panel that draws the notes dialog hands it in once it exists.
    void setShowCustomerNotes(std::function<void(bool)> showCustomerNotes) { _showCustomerNotes = std::move(showCustomerNotes); }

    void sound(const QString &asset) override;
    void toast(const QString &key) override;
    void noAccess() override;
    void customerNotes() override;
    void chosenCustomerNotes() override;
    void showNetworkError(const QWidget *context) override;
    void errorDialog(const QWidget *context, const QString &error) override;

private:
    QPointer<const QWidget> _context;
    std::function<void(bool)> _showCustomerNotes;
};
