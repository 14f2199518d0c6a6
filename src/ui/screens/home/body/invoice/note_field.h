#pragma once

#include <functional>

#include "ui/helper/rebuild.h"

class AppButton;
class AppFormField;

namespace invoice_panel {

// The body of the note-entry dialog: a text field and the "add" and "exit"
// buttons. "add" closes the dialog and then hands the typed note on; "exit"
// only closes it.
class NoteField : public BuildableWidget
{
    Q_OBJECT
public:
    explicit NoteField(std::function<void(const QString &note)> onAdd, QWidget *parent = nullptr);

    AppFormField *field() const { return _field; }
    AppButton *addButton() const { return _add; }
    AppButton *exitButton() const { return _exit; }
    QString text() const;

private:
    void closeDialog();

    std::function<void(const QString &)> _onAdd;
    AppFormField *_field;
    AppButton *_add;
    AppButton *_exit;
};

} // namespace invoice_panel
