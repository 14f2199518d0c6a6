#include "ui/helper/app_printers_feedback.h"

#include "ui/helper/app_toast.h"
#include "ui/helper/file_opener.h"
#include "ui/helper/navigator.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_message.h"

namespace {
// The printing code writes its notices as "job: answer" in English words
// that are keys of the locale files: each part is shown in the cashier's
// language; a part without a key (an address, a queue's name) as it is.
QString translated(const QString &text)
{
    QStringList parts = text.split(QStringLiteral(": "));
    for (QString &part : parts)
        part = AppText::translate(nullptr, part);
    return parts.join(QStringLiteral(": "));
}
} // namespace

void AppPrintersFeedback::toast(const QString &message)
{
    AppToast::toast(translated(message));
}

void AppPrintersFeedback::printFailed(const QString &printer, const QString &why, std::function<void()> reprint)
{
    const QWidget *context = nullptr;
    const QString text = AppText::translate(context, QStringLiteral("printFailed")) + QStringLiteral("\n") + printer
        + QStringLiteral(": ") + translated(why);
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
