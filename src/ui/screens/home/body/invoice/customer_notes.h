#pragma once

#include <QFuture>
#include <QPointer>

#include "ui/helper/rebuild.h"

class AppButton;
class InvoiceCubit;
class Session;
class QVBoxLayout;

namespace invoice_panel {

// The body of the "customer_notes" dialog: the selected customer's notes,
// one block each, and "add", which asks for a new note and posts it to the
// back office; a note the back office took is added to the list.
class CustomerNotes : public BuildableWidget
{
    Q_OBJECT
public:
    CustomerNotes(Session &session, InvoiceCubit *cart, QWidget *parent = nullptr);

    // Opens the dialog over the context's window; completes when it closes.
    // modeless: beside the work (a customer just chosen), see DialogFrameOptions.
    static QFuture<void> open(Session &session, const QWidget *context, InvoiceCubit *cart, bool modeless = false);

    QStringList shownNotes() const;
    AppButton *addButton() const { return _add; }

    // Opens the note entry; a note typed and added is posted.
    void askForNote();
    // Posts a note for the selected customer; true when the back office took
    // it (it is then shown). An empty note posts nothing.
    QFuture<bool> postNote(const QString &note);

protected:
    void build() override;

private:
    void showNotes();

    Session &_session;
    QPointer<InvoiceCubit> _cart;
    AppButton *_add;
    QVBoxLayout *_list;
    QList<QWidget *> _blocks;
};

} // namespace invoice_panel
