/*
 * Shows the notes held by the cart's selected customer and sends new ones to the back office. The
 * cart is the single source: the widget keeps only the blocks it drew and rebuilds them all from
 * shownNotes. A new note travels from askForNote's entry field to postNote, then to
 * CustomersRepository, and reaches the cart only after it was accepted. Two cart states trigger a
 * redraw.
 */
#include "ui/screens/home/body/invoice/customer_notes.h"
#include "base/future_anchor.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/repository/customers_repository.h"
#include "core/session/session.h"
#include "ui/helper/app_toast.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/note_field.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"

namespace invoice_panel {

using namespace size_literals;

// The session is kept by reference and must outlive the widget. The cart may be null or go away;
// the list is then empty and posting does nothing.
CustomerNotes::CustomerNotes(Session &session, InvoiceCubit *cart, QWidget *parent)
    : BuildableWidget(parent), _session(session), _cart(cart)
{
    setObjectName(QStringLiteral("customerNotes"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, (5_h).rounded(), 0, 0);
    column->setSpacing(0);
    _add = new AppButton(AppColors::greenLight(),
                         AppButtonOptions{.translation = QStringLiteral("add"), .fontSize = 10_sp,
                                          .preIcon = QIcon(), .width = 65_w, .height = 20_h},
                         this);
    _add->setObjectName(QStringLiteral("customerNotesAdd"));
    _add->setOnTap([this] { askForNote(); });
    column->addWidget(_add, 0, Qt::AlignLeading);
    column->addSpacing((10_h).rounded());
    _list = new QVBoxLayout;
    _list->setSpacing((5_h).rounded());
    column->addLayout(_list);
    // Other cart states leave the blocks alone, so adding products does not rebuild them.
    if (_cart)
        connect(_cart, &Cubit::stateChanged, this, [this](const QString &state) {
            if (state == QLatin1String("CustomerNotesChanged") || state == QLatin1String("GetDiscount"))
                showNotes();
        });
    showNotes();
}

QFuture<void> CustomerNotes::open(Session &session, const QWidget *context, InvoiceCubit *cart, bool modeless)
{
    AppAlertDialogOptions options;
    options.modeless = modeless;
    options.title = QStringLiteral("customer_notes");
    options.children = {new CustomerNotes(session, cart)};
    options.confirmText = std::nullopt;
    options.large = true;
    return AppDialogs::showAlertDialog(context, std::move(options));
}

QStringList CustomerNotes::shownNotes() const
{
    return _cart ? _cart->selectedCustomer().notes : QStringList();
}

void CustomerNotes::showNotes()
{
    // Deleting a widget also takes it out of its layout, so _list is empty before the new blocks
    // are added. The pointers are cleared at once, or the next call would delete them twice.
    qDeleteAll(_blocks);
    _blocks.clear();
    const AppTheme &theme = themeOf(this);
    TextStyle style = AppTextStyles::regular_14();
    style.height = 1.3;
    for (const QString &note : shownNotes()) {
        // A customer's note is shown as written (never translated).
        auto *block = new QLabel(note, this);
        block->setObjectName(QStringLiteral("customerNote"));
        block->setWordWrap(true);
        // Without this QLabel would guess the format, and a note with tags such as <b> could be
        // rendered as rich text.
        block->setTextFormat(Qt::PlainText);
        block->setFont(style.font());
        block->setContentsMargins((5_w).rounded(), (4_h).rounded(), (5_w).rounded(), (4_h).rounded());
        block->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                                 .arg(AppColors::primaryColorOne().name(),
                                      theme.brightness == AppTheme::Brightness::Dark ? theme.primaryColorDark.name()
                                                                                      : AppColors::white().name())
                                 .arg(AppCorners::medRadius().rounded()));
        _list->addWidget(block);
        _blocks.append(block);
    }
}

// Font, margins and colours are fixed when a block is made, so a rebuild has to make the blocks
// again to pick up new ones.
void CustomerNotes::build()
{
    showNotes();
}

void CustomerNotes::askForNote()
{
    // The callback belongs to the entry dialog and may run after this widget is gone, hence the
    // guarded pointer.
    QPointer<CustomerNotes> self(this);
    AppAlertDialogOptions options;
    options.title = QStringLiteral("customer_notes");
    options.hasActions = false;
    options.large = false;
    options.children = {new NoteField([self](const QString &note) {
        if (self)
            self->postNote(note);
    })};
    AppDialogs::showAlertDialog(this, std::move(options));
}

// Completes with false, without a request, when there is no text, no cart or no customer id. The
// continuation uses the cart and copied values, not this widget, so closing the notes dialog does
// not lose the accepted note.
QFuture<bool> CustomerNotes::postNote(const QString &text)
{
    // Trimming only decides whether there is a note: three spaces post nothing, while a note with
    // spaces around it is sent just as typed.
    const QString note = text.trimmed().isEmpty() ? QString() : text;
    if (note.isEmpty() || !_cart || !_cart->selectedCustomer().id)
        return QtFuture::makeReadyFuture(false);
    // Copied before the request, so the answer can be matched to the customer it was meant for.
    const qint64 customerId = *_cart->selectedCustomer().id;
    InvoiceCubit *cart = _cart;
    return CustomersRepository(_session).addNote(customerId, note).then(futureAnchor(), whileAlive(cart, [cart, customerId, note](const AddNoteResult &result) {
        if (!result.added) {
            // The back office's words, when it gave some.
            AppToast::toast(result.notice.value_or(QStringLiteral("thereWasAnError")));
            return false;
        }
        // The customer may have changed while the note was on its way.
        if (cart->selectedCustomer().id == customerId)
            cart->appendCustomerNote(note);
        // Also true when another customer is selected by now: if the note was for customer 7 and 9
        // is selected, it was added but is not appended to 9's notes.
        return true;
    }));
}

} // namespace invoice_panel
