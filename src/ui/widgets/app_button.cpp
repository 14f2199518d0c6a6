/*
 * Draws a button as a painted box around a caption or a given child, with a spinner that takes the
 * box's place while loading. The setters that change the look write into _options or _color and
 * call build(), which applies the whole state again, so build() has to undo what an earlier run
 * set. The box reports hovering and clicks to the button, and reads its colours back when it
 * paints. Mouse and keyboard both end in tap().
 */
#include "ui/widgets/app_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/resources/app_colors.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/app_text.h"

AppButton::AppButton(const QColor &color, AppButtonOptions options, QWidget *parent)
    : BuildableWidget(parent), _color(color), _options(std::move(options))
{
    // The button takes the focus by Tab only: a click leaves the keyboard with the widget that has
    // it.
    setFocusPolicy(Qt::TabFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    _box = new AppButtonBox(this);
    auto *content = new QHBoxLayout(_box);
    content->setSpacing(0);
    // With a child of the owner's no caption is made: _caption stays null, and build() and users
    // of caption() must allow for that.
    if (_options.child) {
        content->addWidget(_options.child);
    } else {
        _caption = new AppText(AppTextOptions{.text = _options.text,
                                              .translation = _options.translation,
                                              .suffixTranslation = _options.suffixTranslation,
                                              .maxLines = 1,
                                              .preIcon = _options.preIcon,
                                              .suffix = _options.suffix,
                                              .spacer = true},
                               _box);
        content->addWidget(_caption);
    }
    outer->addWidget(_box);

    _spinner = new AppLoading(30, this);
    outer->addWidget(_spinner);
    build();
}

QWidget *AppButton::box() const { return _box; }

QColor AppButton::buttonColor() const
{
    if (_options.enabled)
        return _color;
    // Alpha 128 of 255 is about half opacity. Only the colour changes here; the caption keeps its
    // own.
    QColor grey = AppColors::grey();
    grey.setAlpha(128);
    return grey;
}

QColor AppButton::backgroundColor() const
{
    // The hover colour is looked at first, so it also shows on a button with the disabled look.
    // Without one the background stays as it was.
    return _hovering && _options.hoveringColor ? *_options.hoveringColor : buttonColor();
}

QColor AppButton::captionColor() const
{
    return _hovering && _options.hoveringTextColor ? *_options.hoveringTextColor : _options.textColor;
}

void AppButton::build()
{
    _box->setVisible(!_options.isLoading);
    _spinner->setVisible(_options.isLoading);
    if (_options.isLoading) {
        // The size its owner gave the button stays: the form's Save button
        // came back from a save narrower than before.
        updateGeometry();
        // The rest is skipped while loading. Changes made meanwhile stay in _options and show with
        // the build() that setLoading(false) runs.
        return;
    }

    // Frees the size an earlier build fixed; otherwise a width or height no longer given would
    // stay in force.
    _box->setMinimumSize(0, 0);
    _box->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (_options.width)
        _box->setFixedWidth(_options.width->rounded());
    if (_options.height)
        _box->setFixedHeight(_options.height->rounded());
    // The padding adds to the layout margins set below, since a layout works inside its widget's
    // contents margins. No padding means zero, which clears an earlier one.
    _box->setContentsMargins(_options.padding.value_or(QMargins()));

    auto *content = static_cast<QHBoxLayout *>(_box->layout());
    if (_options.centerText) {
        // The caption keeps clear of the box's edges however tight the row.
        const int inset = std::max(4, Length::w(4).rounded());
        content->setContentsMargins(inset, 0, inset, 0);
        content->setAlignment(Qt::AlignCenter);
    } else {
        // Left in both text directions.
        const int inset = Length::w(_options.preIcon.isNull() ? 7 : 15).rounded();
        // The inset is 7 scaled units for a bare caption and 15 when an icon stands before it.
        content->setContentsMargins(inset, 0, inset, 0);
        content->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }

    if (_caption) {
        TextStyle style = _options.style ? *_options.style : AppTextStyles::regular_15();
        // A style given by the owner is taken whole; font size, weight and the hover-dependent
        // colour are written only into the default one.
        if (!_options.style) {
            style.size = _options.fontSize;
            style.weight = _options.fontWeight;
            style.color = captionColor();
        }
        _caption->restyle([&](AppTextOptions &caption) {
            caption.color = captionColor();
            caption.size = _options.fontSize;
            caption.fontWeight = _options.fontWeight;
            caption.style = style;
            caption.text = _options.text;
            caption.translation = _options.translation;
            caption.whole = true; // a caption is never cut: the button keeps room for it
        });
    }
    _box->update();
    updateGeometry();
}

void AppButton::setHovering(bool hovering)
{
    // Leaves early when nothing changes, which saves a full rebuild.
    if (_hovering == hovering)
        return;
    _hovering = hovering;
    build();
}

void AppButton::setEnabledLook(bool enabled)
{
    _options.enabled = enabled;
    build();
}

void AppButton::setLoading(bool loading)
{
    _options.isLoading = loading;
    build();
}

void AppButton::setColor(const QColor &color)
{
    _color = color;
    build();
}

// Nothing visible depends on the action, so no build() is needed.
void AppButton::setOnTap(std::function<void()> onTap) { _options.onTap = std::move(onTap); }

void AppButton::setTextColor(const QColor &color)
{
    _options.textColor = color;
    build();
}

void AppButton::setTranslation(const QString &key)
{
    _options.translation = key;
    build();
}

void AppButton::setText(const QString &text)
{
    // The key is cleared because the plain text counts only when no key is given.
    _options.translation.clear();
    _options.text = text;
    build();
}

void AppButton::tap()
{
    if (_options.isLoading || !_options.onTap)
        return;
    // The action may close the screen that holds this button.
    auto action = _options.onTap;
    // Runs from a local copy, because the button and its _options may be destroyed during the
    // call. Nothing of the button may be used after this line.
    action();
}

void AppButton::keyPressEvent(QKeyEvent *event)
{
    // These keys are used up here even while the button is loading, when tap() does nothing.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    BuildableWidget::keyPressEvent(event);
}

AppButtonBox::AppButtonBox(AppButton *button) : QWidget(button), _button(button)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void AppButtonBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BorderRadius radius = _button->_options.borderRadius.value_or(AppCorners::lgBorder());
    // Moved in by half a pixel so that the 1 pixel border falls inside the widget: a box 100 wide
    // is outlined from 0.5 to 99.5.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = BorderRadius::roundedPath(outer, radius);
    painter.fillPath(path, _button->backgroundColor());
    // The border keeps the button colour, also while hovering.
    painter.setPen(QPen(_button->buttonColor(), 1));
    painter.drawPath(path);
}

void AppButtonBox::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    _button->setHovering(true);
}

void AppButtonBox::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    _button->setHovering(false);
}

// Accepting the press makes the box receive the matching release. QWidget's own handler would
// ignore it and pass it to the parent.
void AppButtonBox::mousePressEvent(QMouseEvent *event) { event->accept(); }

void AppButtonBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the box and released outside does nothing. tap() comes last because its
    // action may destroy the button and this box with it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _button->tap();
}
