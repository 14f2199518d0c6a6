#pragma once

#include <QString>
#include <functional>

// What printing tells the cashier. The app shell gives the real notices and
// dialogs; the default says nothing (a holder without screens, as in tests).
class PrintersFeedback
{
public:
    virtual ~PrintersFeedback() = default;
    // A short notice: a locale key, or a text shown as it is.
    virtual void toast(const QString &message) { Q_UNUSED(message) }
    // A printout that did not reach its printer: which printer, why, and the
    // cashier's way to send it again (nothing is sent again by itself).
    virtual void printFailed(const QString &printer, const QString &why, std::function<void()> reprint)
    {
        Q_UNUSED(printer)
        Q_UNUSED(why)
        Q_UNUSED(reprint)
    }
    // A PDF written to a private folder, for the desktop's viewer.
    virtual void openPdf(const QString &path) { Q_UNUSED(path) }
};
