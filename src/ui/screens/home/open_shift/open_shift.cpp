/*
 * Asks for the opening amount of the cash box and gives back a future that finishes once the
 * dialog is gone. openShift() pushes a popup route whose builder makes the dialog. Confirming
 * sends the amount to the shifts repository, signing out goes through a login cubit, and both
 * paths end in close(), which removes the dialog's route. The dialog's destruction, not the button
 * pressed, lowers the file-wide flag and finishes the future, so each way out ends alike.
 */
#include "ui/screens/home/open_shift/open_shift.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QRegularExpression>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/session/session.h"
#include "core/utils/feedback_bridge.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/repository/shifts_repository.h"
#include "base/log.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"

namespace {

// One flag for the whole process, not for each window: raised in openShift() before the push,
// lowered when the dialog is destroyed.
bool showing = false;

// The dialog's card: the theme's card colour with rounded corners.
class Card : public BuildableWidget
{
public:
    explicit Card(QWidget *parent) : BuildableWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The same radius as the mask in placeCard(); change both together, or the corners are cut
        // elsewhere than they are painted.
        const double radius = Length::r(7.5).px();
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, themeOf(this).cardColor);
    }
};

} // namespace

bool isOpenShiftShowing() { return showing; }

// The future carries no outcome: it finishes alike after an opened shift, after a sign-out, and
// when nothing was shown because a dialog is up or no navigator was found.
QFuture<void> openShift(Session &session, QWidget *context, bool allowLogout)
{
    if (showing)
        return QtFuture::makeReadyFuture();
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return QtFuture::makeReadyFuture();
    // Raised before the push, so a second call made while the route is being built already turns
    // back above.
    showing = true;
    // A QPromise cannot be copied; the shared pointer lets the builder and the nested callbacks
    // hold the same one until the last of them has run.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    navigator->push(std::make_unique<Route>(
        RouteSettings{QStringLiteral("openShift"), {}},
        [s = &session, allowLogout, promise] {
            auto *dialog = new OpenShiftDialog(*s, allowLogout);
            // destroyed is emitted from the QObject destructor, when the dialog's own part is
            // already gone, so the callback holds the promise and never touches the dialog.
            QObject::connect(dialog, &QObject::destroyed, [promise] {
                showing = false;
                // Completed on the next turn of the loop: the dialog may go
                // while the whole window is being taken down.
                QMetaObject::invokeMethod(QCoreApplication::instance(), [promise] { promise->finish(); },
                                          Qt::QueuedConnection);
            });
            return dialog;
        },
        Route::Kind::Popup));
    return promise->future();
}

OpenShiftDialog::OpenShiftDialog(Session &session, bool allowLogout, QWidget *parent)
    : BuildableWidget(parent), _session(session), _allowLogout(allowLogout)
{
    setObjectName(QStringLiteral("openShiftDialog"));
    _card = new Card(this);
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new QWidget(_card);
    // Without this the Window colour that build() puts in the palette would not be painted.
    _header->setAutoFillBackground(true);
    auto *headerRow = new QHBoxLayout(_header);
    _title = new AppText(AppTextOptions{.translation = QStringLiteral("open_shift"),
                                        .color = AppColors::white(),
                                        .style = AppTextStyles::semiBold_14()},
                         _header);
    headerRow->addWidget(_title);
    column->addWidget(_header);

    auto *content = new QWidget(_card);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setSpacing(2);
    contentColumn->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("open_box_amount")}, content));
    _amount = new QLineEdit(content);
    _amount->setObjectName(QStringLiteral("openBoxAmount"));
    // This only suggests a keyboard layout; pasted text and a hardware keyboard still need the
    // filter below.
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(_amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString kept = filterAmount(text);
        if (kept != text) {
            // Worked out before setText(), which moves the cursor to the end. With "12a3" and the
            // cursor after the "a", 3 - (4 - 3) = 2 puts it after the "2". setText() fires this
            // handler again, but filtered text passes unchanged, so it stops there.
            const int cursor = _amount->cursorPosition() - int(text.size() - kept.size());
            _amount->setText(kept);
            _amount->setCursorPosition(std::max(0, cursor));
        }
    });
    connect(_amount, &QLineEdit::returnPressed, this, &OpenShiftDialog::confirm);
    contentColumn->addWidget(_amount);
    column->addWidget(content);

    auto *buttons = new QWidget(_card);
    auto *buttonRow = new QHBoxLayout(buttons);
    _confirm = new AppButton(AppColors::primaryColorAccentLight(),
                             AppButtonOptions{.translation = QStringLiteral("open"),
                                              .fontSize = Length::sp(10),
                                              .height = Length::h(22),
                                              .borderRadius = AppCorners::smBorder(),
                                              .onTap = [this] { confirm(); }},
                             buttons);
    buttonRow->addWidget(_confirm, 1);
    if (_allowLogout) {
        // Made only when signing out is allowed; otherwise cancelButton() gives null.
        _cancel = new AppButton(AppColors::red(),
                                AppButtonOptions{.translation = QStringLiteral("logout"),
                                                 .fontSize = Length::sp(10),
                                                 .height = Length::h(22),
                                                 .borderRadius = AppCorners::smBorder(),
                                                 .onTap = [this] { cancel(); }},
                                buttons);
        buttonRow->addWidget(_cancel, 1);
    }
    column->addWidget(buttons);

    // Comes after all the widgets are made: build() and placeCard() use the header, the amount
    // field and the card without checking them.
    build();
    _amount->setFocus();
}

void OpenShiftDialog::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    QPointer<QLineEdit> amount(_amount);
    // Asked for one turn of the loop later, after the show event has been handled. The guarded
    // pointer and the visibility test cover a dialog that was closed in between.
    QTimer::singleShot(0, this, [amount] {
        if (amount && amount->isVisible())
            amount->setFocus(Qt::PopupFocusReason);
    });
}

QString OpenShiftDialog::filterAmount(const QString &text)
{
    // The pattern also matches nothing at all, so an unwanted character gives an empty match and
    // the search goes on: "1a2" becomes "12". It does not ensure a number, since "1-2" and "1.2.3"
    // pass whole; confirm() sorts those out.
    static const QRegularExpression pattern(QStringLiteral("[-+]?[0-9]*\\.?[0-9]*"));
    QString kept;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        kept += it.next().captured();
    return kept;
}

void OpenShiftDialog::confirm()
{
    if (!Feedback::isOnline()) {
        Feedback::toast(QStringLiteral("networkError"), this);
        return;
    }
    const QString text = _amount->text();
    if (text.isEmpty()) {
        Feedback::toast(QStringLiteral("open_box_empty"), this);
        return;
    }
    bool ok = false;
    const double amount = text.toDouble(&ok);
    // Catches what the filter lets through but is no number, such as a lone "-" or "1.2.3", and
    // digits too many for a double. The dialog stays open.
    if (!ok || !std::isfinite(amount)) {
        qCInfo(lcApp) << "the opening amount is not a number";
        return;
    }
    // Zero passes: a shift may open with an empty box.
    if (amount < 0) {
        Feedback::toast(QStringLiteral("open_box_negative"), this);
        return;
    }
    // The answer may come after the dialog is gone, hence the guarded pointer. Until the
    // repository calls back, the dialog stays up.
    QPointer<OpenShiftDialog> self(this);
    ShiftsRepository(_session).openShift(this, OpenShiftDTO{amount}, [self] {
        if (self)
            self->close();
    });
}

void OpenShiftDialog::cancel()
{
    close();
    auto *login = new LoginCubit(_session);
    // The continuation holds only the cubit, because the dialog may be destroyed before the logout
    // ends. The cubit has no parent and must be deleted here; taking the QFuture itself lets this
    // run even when the logout ends in an exception.
    login->logout(nullptr).then(QtFuture::Launch::Sync, [login](QFuture<void>) {
        login->close();
        login->deleteLater();
    });
}

void OpenShiftDialog::close()
{
    // Without a navigator or a route for this dialog the call does nothing.
    if (Navigator *navigator = Navigator::of(this)) {
        if (Route *route = navigator->routeOf(this))
            navigator->removeRoute(route);
    }
}

// Sets only colours, scaled sizes and the card's place and makes no widgets, so it can run again
// without doubling anything.
void OpenShiftDialog::build()
{
    QPalette p = _header->palette();
    p.setColor(QPalette::Window, AppColors::greenLight());
    _header->setPalette(p);
    const int hPad = Length::w(10).rounded();
    const int vPad = Length::h(3).rounded();
    _header->layout()->setContentsMargins(hPad, vPad, hPad, vPad);
    _amount->setStyleSheet(QStringLiteral("QLineEdit { padding: 5px; border-radius: 6px; border: 1px solid %1; }")
                               .arg(AppColors::grey().name()));
    placeCard();
}

void OpenShiftDialog::placeCard()
{
    // The small dialog: 300 width units of margin on each side.
    const int margin = Length::w(300).rounded();
    // If 300 units come to 300 pixels, a 1000 wide window gives a card of 400. At 700 the 100 left
    // is raised to 260, and at 200 the next line cuts 260 down to 180, so the card stays inside
    // the window.
    const int width = std::max(260, this->width() - 2 * margin);
    _card->setFixedWidth(std::min(width, std::max(0, this->width() - 20)));
    // After the width is fixed and before the mask and the move, which both read the card's final
    // size.
    _card->adjustSize();
    // The header bar keeps to the card's rounded corners.
    QPainterPath shape;
    const double radius = Length::r(7.5).px();
    shape.addRoundedRect(QRectF(_card->rect()), radius, radius);
    _card->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    _card->move((this->width() - _card->width()) / 2, (this->height() - _card->height()) / 2);
}

void OpenShiftDialog::resizeEvent(QResizeEvent *event)
{
    BuildableWidget::resizeEvent(event);
    // The card is in no layout of the dialog, so it has to be centred again by hand at each new
    // size.
    placeCard();
}

void OpenShiftDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(0.54 * 255)));
}

void OpenShiftDialog::keyPressEvent(QKeyEvent *event)
{
    // Not dismissible: the back key does nothing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepted, so the key does not travel on to a parent widget.
        event->accept();
        return;
    }
    BuildableWidget::keyPressEvent(event);
}
