#pragma once

#include "core/cubit/home/invoice/printers/printers_feedback.h"

// Printing's notices as the main window gives them: toasts, a dialog for a
// printout that did not reach its printer (which printer, why, "reprint"),
// and PDFs opened with the desktop's viewer.
class AppPrintersFeedback : public PrintersFeedback
{
public:
    void toast(const QString &message) override;
    void printFailed(const QString &printer, const QString &why, std::function<void()> reprint) override;
    void openPdf(const QString &path) override;

    static AppPrintersFeedback *instance();
};
