/*
 * Builds one text input: a painted box holding an optional label and a one-line or multi-line
 * editor, with an error line below. The constructor creates and connects the widgets; build() then
 * gives them what depends on options, theme and translation and creates no widgets, so it can run
 * again. Typing passes through edited(), where the formatters correct it before onChanged and the
 * validator see it, while setText() bypasses all three. _lastText holds the last accepted text,
 * which the formatters need for comparison.
 */
#include "ui/widgets/form_field.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/input_fill.h"
#include "ui/widgets/app_text.h"
#include "core/utils/form_key.h"
#include "ui/widgets/number_input_filter.h"
#include "ui/widgets/plain_label.h"

namespace {
// Keeps the editors from drawing a background of their own, so the fill painted by paintEvent()
// shows through.
const QString kTransparent = QStringLiteral("background: transparent; border: none;");
} // namespace

AppFormField::AppFormField(FormFieldOptions options, QWidget *parent)
    : BuildableWidget(parent), _options(std::move(options)), _box(new QWidget(this)), _error(new PlainLabel(this))
{
    // Formatters: the caller's as they are; else the number filter for the
    // plain number keyboard.
    if (_options.formatters) {
        // An empty list counts as given too, and leaves even a plain number keyboard without the
        // filter.
        _formatters = *_options.formatters;
    } else if (_options.keyboardType && _options.keyboardType->isPlainNumber()) {
        _formatters.push_back(std::make_shared<NumberInputFilter>());
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    outer->addWidget(_box);
    outer->addWidget(_error);
    _error->setVisible(false);
    _error->setWordWrap(true);

    auto *inside = new QVBoxLayout(_box);
    inside->setSpacing(0);
    if (!_options.label.isEmpty()) {
        _label = new PlainLabel(_box);
        inside->addWidget(_label);
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Exactly one of _multi and _line is created; editor(), text() and applyText() rely on that to
    // choose between them.
    if (_options.maxLines > 1) {
        _multi = new QPlainTextEdit(_box);
        _multi->setStyleSheet(kTransparent);
        _multi->setFrameShape(QFrame::NoFrame);
        _multi->setTabChangesFocus(true);
        _multi->setPlainText(_options.text);
        // QPlainTextEdit emits textChanged for changes made by code as well, so _applying keeps
        // applyText() from re-entering edited(). QLineEdit's textEdited, used below, comes only
        // from the user's input and needs no such guard.
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            if (!_applying)
                edited(_multi->toPlainText());
        });
        row->addWidget(_multi, 1);
    } else {
        _line = new QLineEdit(_box);
        _line->setStyleSheet(kTransparent);
        _line->setFrame(false);
        _line->setText(_options.text);
        _line->setEchoMode(_options.obscureText ? QLineEdit::Password : QLineEdit::Normal);
        connect(_line, &QLineEdit::textEdited, this, &AppFormField::edited);
        const bool numbers = (_options.keyboardType && _options.keyboardType->kind == TextInputType::Kind::Number)
                             || std::any_of(_formatters.begin(), _formatters.end(),
                                            [](const auto &f) { return f && f->numbersOnly(); });
        if (numbers)
            _line->setInputMethodHints(_line->inputMethodHints() | Qt::ImhFormattedNumbersOnly);
        connect(_line, &QLineEdit::returnPressed, this, [this] {
            if (_options.onFieldSubmitted)
                _options.onFieldSubmitted(_line->text());
        });
        row->addWidget(_line, 1);
    }
    editor()->setEnabled(_options.enabled);
    editor()->installEventFilter(this);
    if (_options.suffixIcon) {
        // The icon now belongs to the box and is deleted with it, so each field needs an icon of
        // its own.
        _options.suffixIcon->setParent(_box);
        row->addWidget(_options.suffixIcon, 0, Qt::AlignVCenter);
    }
    inside->addLayout(row);
    _lastText = _options.text;

    // The label and the margins of the box are part of the field: a click
    // there must not leave the typing in the field focused before.
    focusOnClickIn(this);
    // A press elsewhere is not delivered to this widget, so the filter is set on the whole
    // application, and only for a field that asks for it.
    if (_options.onTapOutside)
        qApp->installEventFilter(this);
    if (_options.key)
        _options.key->attach(this, [this] { return validate(); });
    if (_options.autofocus)
        editor()->setFocus(Qt::OtherFocusReason);
    // Comes last because it uses the widgets created above. Inside the constructor the call runs
    // this class's build(), even if a subclass overrides it.
    build();
}

AppFormField::~AppFormField()
{
    if (_options.onTapOutside)
        qApp->removeEventFilter(this);
}

void AppFormField::focusOnClickIn(QWidget *area) const
{
    // The policy first: set on a widget with a proxy, Qt gives it to the
    // proxy too, and the box itself would no longer take the focus by Tab.
    area->setFocusPolicy(Qt::ClickFocus);
    area->setFocusProxy(editor());
}

QWidget *AppFormField::editor() const { return _line ? static_cast<QWidget *>(_line) : static_cast<QWidget *>(_multi); }

QString AppFormField::text() const { return _line ? _line->text() : _multi->toPlainText(); }

// Shows the text as given, without formatters, onChanged or validation; an error message already
// shown stays until the next validate().
void AppFormField::setText(const QString &text)
{
    applyText(text);
    _lastText = text;
}

void AppFormField::applyText(const QString &text)
{
    _applying = true;
    if (_line) {
        _line->setText(text);
    } else {
        _multi->setPlainText(text);
        // setPlainText() leaves the cursor at the start, so after a correction the typing would go
        // on in front of the text.
        _multi->moveCursor(QTextCursor::End);
    }
    _applying = false;
}

void AppFormField::edited(const QString &newText)
{
    QString kept = newText;
    // Each formatter compares the same last accepted text with the result of the one before it. If
    // a formatter drops letters, typing 12a after 12 gives a kept text of 12, which differs from
    // newText and is written back to the editor.
    for (const auto &formatter : _formatters)
        kept = formatter->format(_lastText, kept);
    if (kept != newText)
        applyText(kept);
    _lastText = kept;
    _interacted = true;
    if (_options.onChanged)
        _options.onChanged(kept);
    if (_options.validate)
        validate();
}

// Without a validator every value passes. An error that is an empty string still fails, because
// only the presence of a value counts.
bool AppFormField::validate()
{
    const std::optional<QString> error = _options.validate ? _options.validate(text()) : std::nullopt;
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    return !error.has_value();
}

QString AppFormField::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

// This test switches three defaults at once: a cell is read-only, centred and left to right, each
// unless its own option says otherwise.
bool AppFormField::isCell() const
{
    // Exact equality, as the cart cells pass exactly 5 radius units.
    return _options.radius && *_options.radius == Length::r(5).px();
}

bool AppFormField::isReadOnly() const { return _options.readOnly.value_or(isCell()); }

Qt::Alignment AppFormField::textAlignment() const
{
    return _options.textAlign.value_or(isCell() ? Qt::AlignCenter : Qt::AlignLeading);
}

Qt::LayoutDirection AppFormField::textDirection() const
{
    if (_options.textDirection)
        return *_options.textDirection;
    if (isCell())
        return Qt::LeftToRight;
    return parentWidget() ? parentWidget()->layoutDirection() : QApplication::layoutDirection();
}

QColor AppFormField::fillColor() const
{
    // A colour given by the caller is used unchanged even when the field is disabled; only the
    // theme's fill is faded.
    if (_options.boxColor)
        return *_options.boxColor;
    QColor fill = inputFillColor(themeOf(this));
    if (!_options.enabled)
        fill.setAlphaF(0.6f);
    return fill;
}

FieldBorder AppFormField::effectiveBorder() const
{
    if (_options.border)
        return *_options.border;
    const Length radius = _options.radius ? Length(*_options.radius) : Length::r(25);
    return FieldBorder{BorderRadius::all(radius), Qt::NoPen};
}

void AppFormField::build()
{
    const QColor textColour = _options.textColor.value_or(themeOf(this).primaryColorDark);

    // Typed text.
    QFont font = AppTextStyles::regular_14().font();
    font.setPixelSize(std::max(1, Length::sp(_options.size).rounded()));
    editor()->setFont(font);
    QPalette p = editor()->palette();
    p.setColor(QPalette::Text, textColour);
    // An alpha of 150 out of 255 is about 59 % opacity; the label uses this colour too when its
    // style has none.
    QColor hintColour = textColour;
    hintColour.setAlpha(150);
    p.setColor(QPalette::PlaceholderText, hintColour);
    editor()->setPalette(p);
    editor()->setLayoutDirection(textDirection());
    const QString hint = _options.hint.isEmpty() ? QString() : AppText::translate(this, _options.hint);
    if (_line) {
        _line->setAlignment(textAlignment() | Qt::AlignVCenter);
        _line->setReadOnly(isReadOnly());
        _line->setPlaceholderText(hint);
    } else {
        _multi->setReadOnly(isReadOnly());
        _multi->setPlaceholderText(hint);
        // With a font of 18 pixels and a height of 1.5 a line is 27 pixels, so three lines take 27
        // * 3 + 8 = 89.
        const int lineHeight = int(std::lround(font.pixelSize() * _options.height));
        _multi->setFixedHeight(lineHeight * _options.maxLines + 8);
    }

    // The input is known by its label, else by its hint, unless its owner named it.
    if (editor()->accessibleName().isEmpty() || editor()->property("namedByField").toBool()) {
        const QString label = _options.label.isEmpty() ? QString() : AppText::translate(this, _options.label);
        editor()->setAccessibleName(label.isEmpty() ? hint : label);
        // Without this mark the next build would take the name for the owner's and keep it, even
        // when the translation has changed.
        editor()->setProperty("namedByField", true);
    }

    // Label.
    if (_label) {
        const TextStyle style = _options.labelStyle.value_or(TextStyle{QStringLiteral("Cairo"), Length::sp(18), 400, std::nullopt, std::nullopt});
        _label->setFont(style.font());
        _label->setText(AppText::translate(this, _options.label));
        QPalette lp = _label->palette();
        lp.setColor(QPalette::WindowText, style.color.value_or(hintColour));
        _label->setPalette(lp);
    }

    // Error text under the box.
    QFont errorFont = AppTextStyles::regular_10().font();
    _error->setFont(errorFont);
    QPalette ep = _error->palette();
    ep.setColor(QPalette::WindowText, AppColors::red());
    _error->setPalette(ep);

    // Padding and box size.
    QMargins padding = _options.contentPadding.value_or(
        QMargins(Length::w(10).rounded(), Length::h(20).rounded(), Length::w(10).rounded(), Length::h(20).rounded()));
    if (_options.boxWidth)
        setFixedWidth(int(std::lround(*_options.boxWidth)));
    if (_options.boxHeight) {
        // A box of a given height gives up its vertical padding before it
        // cuts the typed line, and grows when even that is not enough.
        const int line = editor()->minimumSizeHint().height() + (_label ? _label->sizeHint().height() : 0);
        const int height = std::max(int(std::lround(*_options.boxHeight)), line);
        const int room = std::max(0, height - line);
        const int wanted = padding.top() + padding.bottom();
        // Top and bottom shrink in proportion: for a boxHeight of 50 and a line of 30 the room is
        // 20, so paddings of 20 and 20 become 10 and 10. The bottom takes what the integer
        // division leaves, so both add up to the room exactly.
        if (wanted > room) {
            padding.setTop(wanted > 0 ? room * padding.top() / wanted : 0);
            padding.setBottom(room - padding.top());
        }
        _box->setFixedHeight(height);
    }
    _box->layout()->setContentsMargins(padding);
    // The field paints the box itself, so new colours or corners need a repaint, and a new size
    // must be announced to the parent's layout.
    update();
    updateGeometry();
}

QRect AppFormField::boxRect() const { return _box->geometry(); }

void AppFormField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const FieldBorder border = effectiveBorder();
    const QPainterPath path = BorderRadius::roundedPath(QRectF(boxRect()), border.radius);
    painter.fillPath(path, fillColor());
    if (border.side.style() != Qt::NoPen) {
        painter.setPen(border.side);
        painter.drawPath(path);
    }
}

bool AppFormField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == editor() && _options.onTap) {
            _options.onTap();
        } else if (_options.onTapOutside && editor()->hasFocus()) {
            // The application filter also sees objects that are not widgets, such as a QWindow;
            // the cast gives null for them and they are skipped.
            auto *target = qobject_cast<QWidget *>(watched);
            auto *press = static_cast<QMouseEvent *>(event);
            // The label, the suffix icon and the error line are descendants of the field, so a
            // press on them counts as inside.
            const bool inside = target && (target == this || isAncestorOf(target));
            // A press travels up through the parents: one call per press.
            if (target && !inside && press->timestamp() != _lastOutsidePress) {
                _lastOutsidePress = press->timestamp();
                _options.onTapOutside(press->globalPosition());
            }
        }
    }
    return BuildableWidget::eventFilter(watched, event);
}

AppFormField *formField(QWidget *context, FormFieldOptions options) { return new AppFormField(std::move(options), context); }
