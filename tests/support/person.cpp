/*
 * Acts as a user on the widgets of the test's own process: it looks controls up by the text they
 * show, waits until they can be used and sends mouse and key events to their window. The lookups
 * findNow(), inputNow() and itemView() answer for this moment and give a reason on failure;
 * click(), fill() and clickCell() poll them before acting. unusableAt() judges whether a point can
 * be clicked, both in the lookups and right before a click. Waiting runs the event loop, so
 * controls can move or be deleted meanwhile.
 */
#include "../e2e/person.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include "awaiting.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"

namespace {

bool isInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// The widget or one of its containers reacts to a click: a button, or a
// surface that shows the pointing hand.
bool isTappable(const QWidget *w)
{
    // Stops below the window, so a hand cursor or handler on the window itself does not make
    // everything in it count as tappable.
    for (const QWidget *at = w; at && !at->isWindow(); at = at->parentWidget()) {
        if (qobject_cast<const AppButton *>(at) || qobject_cast<const QAbstractButton *>(at))
            return true;
        // Without a cursor of its own a widget reports its parent's, so the attribute is tested to
        // count only one set on this very widget.
        if (at->testAttribute(Qt::WA_SetCursor) && at->cursor().shape() == Qt::PointingHandCursor)
            return true;
        if (auto *text = qobject_cast<const AppText *>(at); text && text->options().onTap)
            return true;
    }
    return false;
}

// Finds the nearest enclosing AppButton, so that a caption or icon inside a button is judged by
// the button's state; unusableAt() uses it to see the spinner.
const AppButton *buttonAround(const QWidget *w)
{
    for (const QWidget *at = w; at && !at->isWindow(); at = at->parentWidget())
        if (auto *button = qobject_cast<const AppButton *>(at))
            return button;
    return nullptr;
}

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    // Gives, for example, QLineEdit#price "Amount": the class, the object name if set, and the
    // first text shown.
    const QStringList texts = shownTexts(w);
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QLatin1Char('#') + w->objectName();
    if (!texts.isEmpty())
        out += QStringLiteral(" \"") + texts.first() + QLatin1Char('"');
    return out;
}

QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The height of the area an input draws its line of text in.
int textLineRoom(const QWidget *w)
{
    // Works out the room as the line edit would, from a style option filled by hand. With a
    // contents height of 26 and text margins of 2 above and below, 26 - 2 - 2 - 2 leaves 20 px for
    // the text.
    if (auto *line = qobject_cast<const QLineEdit *>(w)) {
        QStyleOptionFrame option;
        option.initFrom(line);
        option.rect = line->rect();
        option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        const QRect contents = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
        const QMargins margins = line->textMargins();
        return contents.height() - margins.top() - margins.bottom() - 2; // the line edit's own vertical margin
    }
    // Text areas draw in their viewport, which leaves out the frame and any horizontal scroll bar.
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(w))
        return area->viewport()->height();
    return w->height();
}

QFont textFontOf(const QWidget *w)
{
    if (auto *text = qobject_cast<const AppText *>(w))
        return text->textFont();
    return w->font();
}

// Why the widget has too little height for its text, or empty.
QString tooShort(const QWidget *w)
{
    // An input needs room for a full line of its font, since anything may be typed. Other widgets
    // need only the height of the ink of their first text, so a tight caption in small letters
    // passes although it is lower than the font's line height.
    const QFontMetrics metrics(textFontOf(w));
    if (isInput(w)) {
        const int room = textLineRoom(w);
        if (room < metrics.height())
            return QStringLiteral("is %1 px high inside, too little for a line of its text (%2 px)")
                .arg(room)
                .arg(metrics.height());
        return {};
    }
    const QStringList texts = shownTexts(w);
    if (texts.isEmpty())
        return w->height() > 0 ? QString() : QStringLiteral("is 0 px high");
    const int ink = metrics.tightBoundingRect(texts.first()).height();
    if (w->height() < ink)
        return QStringLiteral("is %1 px high, too little for its text (%2 px)").arg(w->height()).arg(ink);
    return {};
}

Qt::Key keyFor(QChar c)
{
    if (c == QLatin1Char(' '))
        return Qt::Key_Space;
    // Qt's key codes for letters are those of the capitals: "a" and "A" both give Key_A (0x41).
    // The case is not lost, because the senders pass the character itself as the event's text.
    return Qt::Key(c.toUpper().unicode());
}

QWindow *handleOf(QWidget *w)
{
    QWidget *window = w ? w->window() : nullptr;
    return window ? window->windowHandle() : nullptr;
}

} // namespace

QAccessible::Role roleOf(const QWidget *w)
{
    // The order decides the role. Inputs come first so that a field inside a clickable surface
    // stays an input, and check boxes and radio buttons must be tested before isTappable(), which
    // accepts them as ordinary buttons.
    if (isInput(w))
        return QAccessible::EditableText;
    if (qobject_cast<const QComboBox *>(w))
        return QAccessible::ComboBox;
    if (qobject_cast<const QCheckBox *>(w))
        return QAccessible::CheckBox;
    if (qobject_cast<const QRadioButton *>(w))
        return QAccessible::RadioButton;
    if (qobject_cast<const QAbstractItemView *>(w))
        return QAccessible::List;
    if (isTappable(w))
        return QAccessible::Button;
    return QAccessible::StaticText;
}

// The widget's own text comes first, then its accessible name and tool tip; describe() and
// tooShort() rely on that order when they take the first. For inputs this is the placeholder, not
// what has been typed. Blank texts are left out and the others trimmed, so searches must trim what
// they look for too. The & that marks a shortcut is removed: "&Save" is found as "Save".
QStringList shownTexts(const QWidget *w)
{
    QStringList texts;
    if (auto *text = qobject_cast<const AppText *>(w))
        texts << text->displayedText();
    else if (auto *label = qobject_cast<const QLabel *>(w))
        texts << label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        texts << QString(button->text()).remove(QLatin1Char('&'));
    else if (auto *line = qobject_cast<const QLineEdit *>(w))
        texts << line->placeholderText();
    else if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        texts << plain->placeholderText();
    else if (auto *combo = qobject_cast<const QComboBox *>(w))
        texts << combo->currentText();
    texts << w->accessibleName() << w->toolTip();
    QStringList out;
    for (const QString &t : std::as_const(texts))
        if (!t.trimmed().isEmpty())
            out << t.trimmed();
    return out;
}

// The window is asked for again at each use, not stored, so a test may replace it during the run.
Person::Person(std::function<QWidget *()> window) : _window(std::move(window)) {}

QString Person::tr(const QString &key) const { return AppText::translate(_window ? _window() : nullptr, key); }

QWidget *Person::screen() const
{
    // An open popup (a menu, a drop-down list) takes the clicks, so while it is up the searches
    // see only what is inside it.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return _window ? _window() : nullptr;
}

QWidget *Person::focused() const { return QApplication::focusWidget(); }

QString Person::unusable(const QWidget *control) const
{
    if (!control)
        return QStringLiteral("there is no such control");
    // Judges the centre, because that is where click() and fill() aim, and then the height. The
    // first reason found is returned; empty means usable.
    if (const QString reason = unusableAt(control, control->rect().center()); !reason.isEmpty())
        return reason;
    return tooShort(control);
}

// The point is in the control's own coordinates. The checks run from the control itself outward,
// and the first that fails gives the reason, so a disabled control reads as disabled even if it is
// also covered.
QString Person::unusableAt(const QWidget *control, QPoint point) const
{
    if (!control)
        return QStringLiteral("there is no such control");
    if (!control->isVisible())
        return QStringLiteral("is hidden");
    if (!control->isEnabled())
        return QStringLiteral("is disabled");
    if (const AppButton *button = buttonAround(control); button && button->isLoading())
        return QStringLiteral("is busy (its spinner shows)");
    QWidget *window = control->window();
    const QPoint at = control->mapTo(window, point);
    if (!window->rect().contains(at))
        return QStringLiteral("lies outside the window (at %1,%2, the window %3x%4)")
            .arg(at.x())
            .arg(at.y())
            .arg(window->width())
            .arg(window->height());
    if (!control->visibleRegion().contains(point))
        return QStringLiteral("is cut off by its container there (scrolled out of view?)");
    // A control that lets clicks through (a caption) is clicked on the first
    // container that takes them.
    const QWidget *receiver = control;
    while (receiver->testAttribute(Qt::WA_TransparentForMouseEvents) && receiver->parentWidget())
        receiver = receiver->parentWidget();
    QWidget *top = window->childAt(at);
    // The widget on top may be the receiver or anything inside it. Null means that no child takes
    // the mouse there, only the window itself, and nothing covers the control.
    if (top && top != receiver && !receiver->isAncestorOf(top))
        return QStringLiteral("is covered by ") + describe(top);
    // For a caption that lets clicks through, the test above accepts everything in its container.
    // Another child of that container lying over the caption, such as a small button, would take
    // the click, so it counts as a cover here.
    if (top && receiver != control && top != receiver && !control->isAncestorOf(top))
        return QStringLiteral("is covered by ") + describe(top);
    return {};
}

QWidget *Person::findNow(const QString &text, QAccessible::Role role, QString *why) const
{
    QWidget *root = screen();
    if (!root) {
        *why = QStringLiteral("there is no window");
        return nullptr;
    }
    const QString wanted = text.trimmed();
    QList<QWidget *> all = root->findChildren<QWidget *>();
    // findChildren() leaves out the root itself, which may be the widget that is sought.
    all.prepend(root);
    QWidget *firstFound = nullptr;
    for (QWidget *w : std::as_const(all)) {
        if (!w->isVisible() || !shownTexts(w).contains(wanted))
            continue;
        if (role != QAccessible::NoRole && roleOf(w) != role)
            continue;
        // The first usable match wins, so a hidden or covered duplicate does not block a usable
        // one. If none is usable, the first match is returned with the reason in `why`; a result
        // that is not null is therefore no promise that it can be clicked.
        if (unusable(w).isEmpty())
            return w;
        if (!firstFound)
            firstFound = w;
    }
    if (!firstFound) {
        *why = QStringLiteral("nothing on the screen shows or is named \"%1\"").arg(text);
        return nullptr;
    }
    *why = QStringLiteral("\"%1\" (%2) %3").arg(text, describe(firstFound), unusable(firstFound));
    return firstFound;
}

QWidget *Person::find(const QString &text, QAccessible::Role role) const
{
    QString why;
    // One look without waiting; the reason is dropped, so a caller that needs a usable control has
    // to test the result with unusable().
    return findNow(text, role, &why);
}

QWidget *Person::inputNow(const QString &name, QString *why) const
{
    QWidget *root = screen();
    if (!root) {
        *why = QStringLiteral("there is no window");
        return nullptr;
    }
    const QString wanted = name.trimmed();
    QList<QWidget *> all = root->findChildren<QWidget *>();
    // Named or hinted so.
    QWidget *firstFound = nullptr;
    for (QWidget *w : std::as_const(all)) {
        if (!w->isVisible() || !isInput(w) || !shownTexts(w).contains(wanted))
            continue;
        if (unusable(w).isEmpty())
            return w;
        if (!firstFound)
            firstFound = w;
    }
    // Else the input nearest after a label that reads so: below it or beside
    // it in the reading direction, within the label's surroundings.
    if (!firstFound) {
        // Runs only if no input carries the text itself. Distance is between centres, across plus
        // down: from a label at (50, 20) an input at (60, 50) is 10 + 30 = 40 away and beats one
        // at (250, 20), which is 200 away.
        int best = std::numeric_limits<int>::max();
        for (QWidget *label : std::as_const(all)) {
            if (!label->isVisible() || isInput(label) || !shownTexts(label).contains(wanted))
                continue;
            const QRect labelAt = inWindow(label);
            QWidget *around = label->parentWidget();
            // Searches the label's own container first, then up to three wider ones. The level
            // where an input turns up is searched to its end, so the nearest there wins; after
            // that neither a wider level nor another label is tried.
            for (int level = 0; around && level < 4 && !firstFound; ++level, around = around->parentWidget()) {
                for (QWidget *w : around->findChildren<QWidget *>()) {
                    if (!w->isVisible() || !isInput(w))
                        continue;
                    const QRect at = inWindow(w);
                    // Only inputs that end above the label's top are skipped. With the label
                    // starting at 100, an input from 90 to 120 counts as beside it, while one
                    // ending at 99 does not count.
                    if (at.bottom() < labelAt.top())
                        continue; // above the label
                    const QPoint d = at.center() - labelAt.center();
                    const int distance = d.manhattanLength();
                    if (distance < best) {
                        best = distance;
                        firstFound = w;
                    }
                }
            }
        }
    }
    if (!firstFound) {
        *why = QStringLiteral("no input on the screen is named or labelled \"%1\"").arg(name);
        return nullptr;
    }
    // The input is returned even when it cannot be used, with the reason in `why`, so that
    // waitFor() can tell what it is waiting for.
    const QString reason = unusable(firstFound);
    if (!reason.isEmpty())
        *why = QStringLiteral("the input \"%1\" (%2) %3").arg(name, describe(firstFound), reason);
    return firstFound;
}

QWidget *Person::input(const QString &name) const
{
    QString why;
    return inputNow(name, &why);
}

bool Person::sees(const QString &text) const
{
    QString why;
    QWidget *w = findNow(text, QAccessible::NoRole, &why);
    if (!w)
        return false;
    const QString reason = unusable(w);
    // Disabled text can still be read. The comparison is with the wording of unusableAt(), so the
    // two strings must be changed together.
    return reason.isEmpty() || reason == QStringLiteral("is disabled");
}

QWidget *Person::waitFor(const QString &what, const std::function<QWidget *(QString *)> &look)
{
    QString why;
    // A QPointer turns null when its widget is deleted, so a new widget that happens to get the
    // same address is not taken for the old one.
    QWidget *w = nullptr;
    // A control that is still moving (a dialog sliding in) is not clicked yet.
    QPointer<QWidget> last;
    QRect lastAt;
    QElapsedTimer since;
    const auto ready = [&] {
        why.clear();
        w = look(&why);
        if (!w || !unusable(w).isEmpty())
            return false;
        const QRect at = inWindow(w);
        // The first sight of a widget counts as a move too: the clock starts then, and again
        // whenever another widget is found or this one changes its place or size. It must rest for
        // settleMs before it is handed out.
        if (last != w || lastAt != at) {
            last = w;
            lastAt = at;
            since.start();
        }
        if (since.elapsed() < settleMs) {
            why = QStringLiteral("it is still moving");
            return false;
        }
        return true;
    };
    if (ready())
        return w;
    // The loop has no limit of its own; each round passes the latest reason on to Awaiting. It is
    // left only when ready() holds, so the returned widget is not null and the callers use it
    // without a test.
    Awaiting awaiting(what);
    while (!ready()) {
        awaiting.tell(why);
        QTest::qWait(10);
    }
    return w;
}

Act Person::clickOn(QWidget *control, QPoint at)
{
    QWindow *window = handleOf(control);
    // `at` is in window coordinates. It is turned into a point of the control below, which stays
    // valid when the control moves.
    if (!window)
        return Act::failed(QStringLiteral("the control has no window"));
    // A person aims once the control stands still (a dialog sliding in),
    // aims again when it moved while the pointer came (on a loaded machine
    // a slide can pause longer than the wait below), and waits while
    // something slid over it meanwhile (a notice).
    const QPoint local = control->mapFrom(control->window(), at);
    QPointer<QWidget> guard(control);
    Awaiting awaiting(QStringLiteral("%1 to stand still and uncovered for a click").arg(describe(control)));
    const auto onTarget = [&] {
        return control->mapTo(control->window(), local) == at && unusableAt(control, local).isEmpty();
    };
    do {
        awaiting.tell(unusableAt(control, local));
        // Still over two looks 40 ms apart.
        for (QPoint last = control->mapToGlobal(local);;) {
            QTest::qWait(40);
            if (!guard)
                return Act::failed(QStringLiteral("the control went away before it was clicked"));
            const QPoint now = guard->mapToGlobal(local);
            // exchange() stores the new place and yields the one before, so the loop ends when two
            // looks agree: at 300, 310, 310 it stops on the third.
            if (std::exchange(last, now) == now)
                break;
        }
        // The control may have moved since `at` was worked out, so the aim is taken again from the
        // fixed local point.
        at = control->mapTo(control->window(), local);
        QTest::mouseMove(window, at); // events run meanwhile
        // Moving the pointer ran events that may have deleted the control, and onTarget() would
        // then use a dangling pointer.
        if (!guard)
            return Act::failed(QStringLiteral("the control went away before it was clicked"));
    } while (!onTarget());
    if (const QString reason = unusableAt(control, local); !reason.isEmpty())
        return Act::failed(describe(control) + QLatin1Char(' ') + reason);
    // Sent to the window, not to the control, so Qt itself picks the widget under the point as it
    // does for a real mouse.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    return {};
}

Act Person::clickAt(QWidget *control, QPoint point)
{
    QPointer<QWidget> guard(control);
    // The wait also ends when the control is deleted; without that it could not finish, and the
    // test after it tells the two cases apart.
    waitUntil([&] { return !guard || unusableAt(control, point).isEmpty(); },
              QStringLiteral("%1 to be usable at %2,%3").arg(describe(control)).arg(point.x()).arg(point.y()));
    if (!guard)
        return Act::failed(QStringLiteral("the control went away before it was clicked"));
    return clickOn(control, control->mapTo(control->window(), point));
}

Act Person::click(const QString &text, QAccessible::Role role)
{
    QWidget *control = waitFor(QStringLiteral("a usable control showing \"%1\"").arg(text),
                               [&](QString *why) { return findNow(text, role, why); });
    return clickOn(control, inWindow(control).center());
}

Act Person::fill(const QString &name, const QString &text)
{
    QWidget *field = waitFor(QStringLiteral("a usable input named or labelled \"%1\"").arg(name),
                             [&](QString *why) { return inputNow(name, why); });
    if (Act act = clickOn(field, inWindow(field).center()); !act)
        return act;
    QPointer<QWidget> guard(field);
    // The focus may land on a child of the field, as with a spin box whose inner line edit takes
    // the keys, so a focused descendant counts too.
    waitUntil([&] { return !guard || focused() == field || (focused() && field->isAncestorOf(focused())); },
              QStringLiteral("the keyboard focus in the input \"%1\" after a click on it").arg(name));
    if (!guard)
        return Act::failed(QStringLiteral("the input \"%1\" went away after a click on it").arg(name));
    // Selects the old contents so that the first typed character replaces them. An empty text
    // sends no character, which is why Backspace has to clear the field in that case.
    if (Act act = press(Qt::Key_A, Qt::ControlModifier); !act)
        return act;
    if (text.isEmpty())
        return press(Qt::Key_Backspace);
    return type(text);
}

QAbstractItemView *Person::itemView(const QString &text, QModelIndex *found, QString *why, int targetColumn) const
{
    QWidget *root = screen();
    if (!root) {
        *why = QStringLiteral("there is no window");
        return nullptr;
    }
    // Views inside the root, and the root itself when a popup is the view.
    QList<QAbstractItemView *> views = root->findChildren<QAbstractItemView *>();
    if (auto *self = qobject_cast<QAbstractItemView *>(root))
        views.prepend(self);
    QAbstractItemView *outOfView = nullptr;
    for (QAbstractItemView *view : std::as_const(views)) {
        if (!view->isVisible() || !view->model())
            continue;
        const QAbstractItemModel *model = view->model();
        const int wantedColumn = targetColumn;
        // Looks at no more than the first 5000 rows, and only at those directly below the view's
        // root index; child rows of a tree are not searched.
        for (int row = 0; row < std::min(model->rowCount(view->rootIndex()), 5000); ++row)
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                const QModelIndex shown = model->index(row, column, view->rootIndex());
                if (shown.data(Qt::DisplayRole).toString().trimmed() != text.trimmed()
                    && shown.data(Qt::AccessibleTextRole).toString().trimmed() != text.trimmed())
                    continue;
                // The text picks the row and targetColumn the cell to act on. With "Milk" found in
                // column 0 and target 3, the index is column 3 of the same row; a negative target
                // means the matching cell itself.
                const QModelIndex index = wantedColumn < 0 ? shown : model->index(row, wantedColumn, view->rootIndex());
                const QRect cell = view->visualRect(index);
                if (!view->viewport()->rect().contains(cell.center())) {
                    // The search goes on, because another row with the same text may be in view.
                    outOfView = view;
                    continue;
                }
                if (const QString reason = unusableAt(view->viewport(), cell.center()); !reason.isEmpty()) {
                    *why = QStringLiteral("the item \"%1\" %2").arg(text, reason);
                    continue;
                }
                if (cell.height() < QFontMetrics(view->font()).tightBoundingRect(shown.data().toString()).height()) {
                    *why = QStringLiteral("the item \"%1\" is %2 px high").arg(text).arg(cell.height());
                    continue;
                }
                *found = index;
                return view;
            }
    }
    // A reason set for a matching item is more telling and is kept, so callers have to clear `why`
    // before each look. Unlike findNow(), an item that cannot be used is not returned.
    if (why->isEmpty())
        *why = outOfView ? QStringLiteral("the item \"%1\" is scrolled out of view").arg(text)
                         : QStringLiteral("no list, table or grid on the screen shows \"%1\"").arg(text);
    return nullptr;
}

Act Person::clickItem(const QString &text) { return clickCell(text, -1); }

Act Person::clickCell(const QString &rowText, int column)
{
    const QString &text = rowText;
    QModelIndex index;
    QAbstractItemView *view = nullptr;
    QString why;
    // View and index are looked up anew on each round, since the model may change while events
    // run. No events run between the last successful look and the use of the index below, so it is
    // still valid there.
    const auto ready = [&] {
        why.clear();
        view = itemView(text, &index, &why, column);
        return view != nullptr;
    };
    if (!ready()) {
        Awaiting awaiting(QStringLiteral("a usable item showing \"%1\"").arg(text));
        while (!ready()) {
            awaiting.tell(why);
            QTest::qWait(10);
        }
    }
    // The viewport is the control to click, as it is what receives a view's mouse events.
    // visualRect() is in viewport coordinates and clickOn() expects window coordinates, hence the
    // mapping.
    const QPoint at = view->viewport()->mapTo(view->window(), view->visualRect(index).center());
    return clickOn(view->viewport(), at);
}

Act Person::type(const QString &text)
{
    // A person waits for what hides the field (a notice passing over it) to go.
    QWidget *field = nullptr;
    QString reason;
    // The focused widget is asked for on every round, because the focus may move or its widget may
    // be deleted while waiting.
    const auto ready = [&] {
        field = focused();
        reason = field ? unusable(field) : QStringLiteral("nothing has the keyboard focus");
        return field && reason.isEmpty();
    };
    if (!ready()) {
        Awaiting awaiting(QStringLiteral("a usable focused field to type \"%1\" into").arg(text));
        while (!ready()) {
            awaiting.tell(field ? describe(field) + QLatin1Char(' ') + reason : reason);
            QTest::qWait(10);
        }
    }
    QWindow *window = handleOf(field);
    for (const QChar c : text) {
        // The key goes to the window, which passes it to whatever has the focus at that moment; if
        // a character moves the focus, the rest of the text follows it. Capitals differ from small
        // letters only in the event's text, as no Shift is sent.
        QTest::sendKeyEvent(QTest::Click, window, keyFor(c), QString(c), Qt::NoModifier);
        QTest::qWait(keyPauseMs);
    }
    return {};
}

Act Person::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Unlike type(), this neither waits nor needs a focused widget. With no focused window the key
    // goes to the window of the current screen.
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        window = handleOf(screen());
    if (!window)
        return Act::failed(QStringLiteral("there is no window to press a key on"));
    QTest::keyClick(window, key, modifiers);
    return {};
}

Act Person::scan(const QString &code)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        window = handleOf(screen());
    if (!window)
        return Act::failed(QStringLiteral("there is no window to scan into"));
    // A wedge stamps its keys a millisecond or so apart. Sent one by one from
    // this process, each stamped with the time it is handled, a busy machine
    // (or the events handled between two keys) can space them wider than any
    // scanner would, so each key carries the stamp the wedge would give it.
    // Each scan starts far from the one before and from any typed key.
    static ulong stamp = ulong(1) << 40;
    // Stamps are in milliseconds and grow by one per event. For the code "12" the two presses are
    // stamped 0 and 2 after the start and Return 4, so keys are 2 ms apart; the next scan begins
    // at least 100 s later by these stamps.
    stamp += 100000;
    const auto send = [&](QEvent::Type type, Qt::Key key, const QString &text) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        event.setTimestamp(stamp++);
        // Delivered at once, without the event queue: each key has been handled before the next is
        // made, and its stamp is the one set here.
        QCoreApplication::sendEvent(window, &event);
    };
    for (const QChar c : code) {
        send(QEvent::KeyPress, keyFor(c), QString(c));
        send(QEvent::KeyRelease, keyFor(c), QString(c));
    }
    send(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    send(QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
    // Lets work that the keys have queued run before the caller looks at the result.
    QCoreApplication::processEvents();
    return {};
}
