/*
 * Opens a picture file dialog and answers through a future. Two signal handlers share the promise:
 * one passes on the chosen path, the other answers with none, and whichever runs second finds the
 * promise finished and leaves it alone.
 */
#include "ui/helper/pick_image.h"

#include <QFileDialog>
#include <QPromise>
#include <QStandardPaths>
#include <memory>

QFuture<std::optional<QString>> pickImage(QWidget *parent)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto *dialog = new QFileDialog(parent, QString(),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setObjectName(QStringLiteral("pickImageDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Closing deletes the dialog and with it both handlers and their share of the promise.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Answered once: a chosen file, or none when the dialog closes without one.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [promise](const QString &file) {
        if (promise->future().isFinished())
            return;
        promise->addResult(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
        promise->finish();
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [promise](int) {
        if (promise->future().isFinished())
            return;
        promise->addResult(std::optional<QString>());
        promise->finish();
    });
    // open() does not wait for the choice, so the caller gets the future first.
    dialog->open();
    return promise->future();
}
