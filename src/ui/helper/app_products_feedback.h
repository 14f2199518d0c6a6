#pragma once

#include <QPointer>
#include <QWidget>

#include "core/cubit/home/products/products_feedback.h"

// The catalogue's dialogs and notices as the main window gives them: the
// error dialog (with cancel and a retrying OK when asked) over the context's
// window, notices as toasts.
class AppProductsFeedback : public ProductsFeedback
{
public:
    explicit AppProductsFeedback(const QWidget *context = nullptr) : _context(context) {}

    void errorDialog(const QString &key, std::function<void()> retry) override;
    void toast(const QString &key) override;

private:
    QPointer<const QWidget> _context;
};
