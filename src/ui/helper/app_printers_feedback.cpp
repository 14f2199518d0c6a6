#include "ui/helper/app_printers_feedback.h"

#include "ui/helper/app_toast.h"
#include "ui/helper/file_opener.h"
#include "ui/helper/navigator.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_message.h"

void AppPrintersFeedback::toast(const QString &message)
{
    AppToast::toast(message);
}

void AppPrintersFeedback::printFailed(const QString &printer, const QString &why, std::function<void()> reprint)
{
    const QWidget *context = nullptr;
    const QString text = AppText::translate(context, QStringLiteral("printFailed")) + QStringLiteral("\n") + printer
        + QStringLiteral(": ") + why;
    ErrorDialogOptions options;
    options.error = text;
    if (reprint) {
        // The confirm button sends the printout again; closing the dialog does not.
        options.cancel = true;
        options.onOkTap = std::move(reprint);
    }
    AppDialogs::showErrorDialog(context, options);
}

void AppPrintersFeedback::openPdf(const QString &path)
{
    FileOpener::open(path, [path](bool opened) {
        if (opened)
            return;
        // No program shows PDF files here: say so, and where the file is.
        const QWidget *context = nullptr;
        const QString text = AppText::translate(context, QStringLiteral("noPdfViewer")) + QLatin1Char('\n') + path;
        AppDialogs::showWarningDialog(context, WarningDialogOptions{.body = new DialogMessage(text), .confirmText = QStringLiteral("ok")});
    });
}

AppPrintersFeedback *AppPrintersFeedback::instance()
{
    static AppPrintersFeedback feedback;
    return &feedback;
}
