/*
 * Builds the note dialog's body, a multi-line field above two buttons, and carries the typed text
 * out of it. The add button reads the note, closes the surrounding dialog and then calls the
 * handler given at construction; the exit button stops after the closing.
 */
#include "ui/screens/home/body/invoice/note_field.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/resources/app_colors.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/form_field.h"

namespace invoice_panel {

using namespace size_literals;

NoteField::NoteField(std::function<void(const QString &)> onAdd, QWidget *parent)
    : BuildableWidget(parent), _onAdd(std::move(onAdd))
{
    setObjectName(QStringLiteral("noteField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing((10_h).rounded());
    FormFieldOptions options;
    options.hint = QStringLiteral("customer_notes");
    options.maxLines = 6;
    options.radius = (10_r).px();
    options.size = 6;
    options.keyboardType = TextInputType::multiline();
    options.autofocus = true;
    _field = formField(this, std::move(options));
    column->addWidget(_field);

    auto *row = new QHBoxLayout;
    row->addStretch();
    _add = new AppButton(AppColors::greenLight(), AppButtonOptions{.translation = QStringLiteral("add"),
                                                                   .fontSize = 10_sp, .width = 50_w, .height = 20_h},
                         this);
    _exit = new AppButton(AppColors::accentRed(), AppButtonOptions{.translation = QStringLiteral("exit"),
                                                                   .fontSize = 10_sp, .width = 50_w, .height = 20_h},
                          this);
    _add->setObjectName(QStringLiteral("noteAdd"));
    _exit->setObjectName(QStringLiteral("noteExit"));
    _add->setOnTap([this] {
        // Both the note and the handler are copied to locals before closing, because closing may
        // destroy this widget and the members with it. After closeDialog() only these locals may
        // be used.
        const QString note = text();
        const auto onAdd = _onAdd;
        closeDialog(); // may end this widget
        if (onAdd)
            onAdd(note);
    });
    _exit->setOnTap([this] { closeDialog(); });
    row->addWidget(_add);
    row->addSpacing((5_w).rounded());
    row->addWidget(_exit);
    column->addLayout(row);
}

QString NoteField::text() const
{
    return _field->text();
}

void NoteField::closeDialog()
{
    // The frame is looked up at the moment of the tap. When the field does not sit in a
    // DialogFrame nothing is closed, but add still hands its note to the handler.
    if (DialogFrame *frame = DialogFrame::of(this))
        frame->close();
}

} // namespace invoice_panel
