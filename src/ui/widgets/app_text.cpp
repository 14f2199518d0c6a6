/*
 * Shows a literal or translated text in a row with an optional icon and trailing widget. The
 * constructor fixes the items of the row; later changes of look alter _options and call build(),
 * which works out text, font, colour and line height and hands them to AppTextLine. That inner
 * widget splits the text at line breaks, gives the layout its size hints, and shortens lines to
 * its current width when it paints. Mouse events pass through it to AppText, which runs the tap
 * action.
 */
#include "ui/widgets/app_text.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "core/utils/app_localizations.h"
#include "ui/resources/app_theme.h"

namespace {
const QString kEllipsis(QChar(0x2026));

bool isFlexible(const QWidget *widget)
{
    // Expanding and MinimumExpanding both carry the expand flag, so either counts as flexible, as
    // does a stretch factor.
    const QSizePolicy policy = widget->sizePolicy();
    return policy.horizontalStretch() > 0 || (policy.horizontalPolicy() & QSizePolicy::ExpandFlag);
}
} // namespace

AppText::AppText(AppTextOptions options, QWidget *parent) : BuildableWidget(parent), _options(std::move(options))
{
    _row = new QHBoxLayout(this);
    _row->setSpacing(0);
    if (!_options.preIcon.isNull()) {
        _icon = new QLabel(this);
        _row->addWidget(_icon);
        _row->addSpacing(0); // the 8-unit gap, sized in build()
    }
    _line = new AppTextLine(this);
    _row->addWidget(_line, 0);
    if (_options.suffix) {
        _options.suffix->setParent(this);
        // With an icon the suffix is pushed to the row's end whatever the spacer option says.
        if (!_options.preIcon.isNull())
            _row->addStretch(1);
        else if (isFlexible(_options.suffix))
            _row->addSpacing(0); // the 10-unit gap, sized in build()
        else if (_options.spacer)
            _row->addStretch(1);
        _row->addWidget(_options.suffix);
    }
    if (!_options.suffix && _options.preIcon.isNull())
        _row->setAlignment(_line, Qt::Alignment());
    build();
}

AppText::AppText(const QString &text, QWidget *parent) : AppText(AppTextOptions{.text = text}, parent) {}

QString AppText::translate(const QWidget *context, const QString &key)
{
    return AppLocalizations::of(context)->translate(key);
}

QString AppText::currency(const std::optional<QString> &code)
{
    if (!code)
        return {};
    // " sar " looks up "currency_SAR". An unknown key comes back unchanged, and then the code is
    // returned as it was given, blanks included.
    const QString key = QStringLiteral("currency_") + code->trimmed().toUpper();
    const QString shown = AppLocalizations::of()->translate(key);
    return shown == key ? *code : shown;
}

QString AppText::buildText() const
{
    QString shown = !_options.translation.isEmpty() ? translate(this, _options.translation) : _options.text;
    if (_options.suffixTranslation.has_value())
        shown = shown + QLatin1Char(' ') + translate(this, *_options.suffixTranslation) + QLatin1Char(' ');
    return shown;
}

bool AppText::usesRiyalFont(const AppTextOptions &options)
{
    return options.text.contains(riyalSign) || options.translation.contains(riyalSign);
}

QFont AppText::textFont() const
{
    const TextStyle &base = _options.style ? *_options.style : AppTextStyles::regular_14();
    QFont font = base.font();
    const double size = _options.size ? _options.size->px() : Length::sp(12).px();
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Weight(_options.fontWeight));
    // Families are tried in order, so characters that "Riyal" lacks come from the style's family.
    if (usesRiyalFont(_options))
        font.setFamilies({QStringLiteral("Riyal"), base.family});
    return font;
}

QColor AppText::textColor() const { return _options.color ? *_options.color : themeOf(this).primaryColorDark; }

std::optional<double> AppText::lineHeightPx() const
{
    const double fontPx = textFont().pixelSize();
    // With several lines the style's own height is not used: the option or the 1.3 default is
    // multiplied by the font size. A multiplier of 1.5 on a 12 px font gives 18 px.
    if (_options.maxLines > 1)
        return (_options.height ? _options.height->px() : Length::h(1.3).px()) * fontPx;
    if (_options.height)
        return _options.height->px() * fontPx;
    const TextStyle &base = _options.style ? *_options.style : AppTextStyles::regular_14();
    if (base.height)
        return *base.height * fontPx;
    return std::nullopt;
}

QString AppText::displayedText() const { return _line->text(); }
QStringList AppText::visibleLines() const { return _line->visibleLines(); }

void AppText::setText(const QString &text)
{
    // While a translation key is set it still wins, so the new text is stored but not shown.
    _options.text = text;
    // The qualified call runs this class's build() even if a subclass overrides it.
    AppText::build();
}

void AppText::setTranslation(const QString &key)
{
    _options.translation = key;
    AppText::build();
}

void AppText::setColor(std::optional<QColor> color)
{
    _options.color = color;
    AppText::build();
}

void AppText::setOnTap(std::function<void()> onTap) { _options.onTap = std::move(onTap); }

void AppText::restyle(const std::function<void(AppTextOptions &)> &change)
{
    // The row was put together from these three options in the constructor and is not rebuilt, so
    // whatever the callback does to them is undone before build() reads them.
    QWidget *suffix = _options.suffix;
    const QIcon preIcon = _options.preIcon;
    const bool spacer = _options.spacer;
    change(_options);
    _options.suffix = suffix;
    _options.preIcon = preIcon;
    _options.spacer = spacer;
    AppText::build();
}

void AppText::build()
{
    QMargins margins = _options.padding;
    // A suffix without an icon adds room around the row. The sum starts from the padding option
    // each time, so repeated builds do not pile up margins.
    if (_options.preIcon.isNull() && _options.suffix) {
        const int horizontal = Length::w(5).rounded();
        const int vertical = Length::h(3).rounded();
        margins += QMargins(horizontal, vertical, horizontal, vertical);
    }
    setContentsMargins(margins);
    _row->setContentsMargins(0, 0, 0, 0);

    _line->setWhole(_options.whole);
    _line->setContent(buildText(), textFont(), textColor(), _options.maxLines, lineHeightPx(), _options.textAlign);

    // Gaps in design units follow the window.
    for (int i = 0; i < _row->count(); ++i) {
        if (QSpacerItem *spacer = _row->itemAt(i)->spacerItem()) {
            // Spacers made by addSpacing() are Fixed and get their gap here; those made by
            // addStretch() are Expanding and must keep their stretch.
            if (spacer->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed) {
                const int gap = _icon ? Length::w(8).rounded() : Length::w(10).rounded();
                spacer->changeSize(gap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            }
        }
    }
    if (_icon) {
        const int side = textFont().pixelSize();
        _icon->setPixmap(_options.preIcon.pixmap(side, side));
    }
    if (!_options.suffix && _options.preIcon.isNull()) {
        _row->setAlignment(Qt::Alignment());
    } else if (_options.preIcon.isNull()) {
        _row->setAlignment(_options.mainAxisAlignment | Qt::AlignVCenter);
    }
    // A layout notices changeSize() on a spacer it already holds only after being invalidated.
    _row->invalidate();
    updateGeometry();
}

void AppText::mousePressEvent(QMouseEvent *event)
{
    // Without a tap action the press goes on to the widget below (a button).
    if (_options.onTap)
        event->accept();
    else
        event->ignore();
}

void AppText::mouseReleaseEvent(QMouseEvent *event)
{
    if (_options.onTap && rect().contains(event->position().toPoint())) {
        event->accept();
        _options.onTap();
        return;
    }
    event->ignore();
}

AppTextLine::AppTextLine(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Presses and releases go to the AppText around this line, whose handlers decide about the
    // tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppTextLine::setContent(const QString &text, const QFont &font, const QColor &color, int maxLines,
                             std::optional<double> lineHeightPx, Qt::Alignment alignment)
{
    _text = text;
    _color = color;
    _maxLines = std::max(1, maxLines);
    _lineHeightPx = lineHeightPx;
    _alignment = alignment;
    // The font is set on the widget itself because the size hints measure with fontMetrics(), so
    // it comes before updateGeometry().
    setFont(font);
    updateGeometry();
    update();
}

int AppTextLine::lineHeight() const
{
    if (_lineHeightPx)
        return std::max(1, int(std::lround(*_lineHeightPx)));
    return fontMetrics().height();
}

QStringList AppTextLine::shownLines() const
{
    // Splitting an empty text gives one empty line, so an empty text still takes up one line's
    // height.
    QStringList lines = _text.split(QLatin1Char('\n'));
    if (lines.size() > _maxLines)
        lines = lines.mid(0, _maxLines);
    return lines;
}

QStringList AppTextLine::visibleLines() const
{
    const QStringList all = _text.split(QLatin1Char('\n'));
    QStringList lines = shownLines();
    const QFontMetrics metrics = fontMetrics();
    const int available = std::max(0, width());
    for (int i = 0; i < lines.size(); ++i) {
        // True just for the last shown line when others were dropped: "a", "b", "c" with two lines
        // allowed shows "a" and "b" with an ellipsis, even if "b" has room to spare.
        const bool cutBelow = i == lines.size() - 1 && all.size() > lines.size();
        QString line = lines[i];
        if (cutBelow) {
            // More lines than fit: the last shown line ends in an ellipsis.
            const QString withEllipsis = line + kEllipsis;
            line = metrics.horizontalAdvance(withEllipsis) <= available
                       ? withEllipsis
                       : metrics.elidedText(withEllipsis, Qt::ElideRight, available);
        } else {
            line = metrics.elidedText(line, Qt::ElideRight, available);
        }
        lines[i] = line;
    }
    return lines;
}

QSize AppTextLine::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (const QString &line : shownLines())
        width = std::max(width, metrics.horizontalAdvance(line));
    // One spare pixel past the widest line keeps text laid out at its hint from being shortened in
    // visibleLines().
    return {width + 1, lineHeight() * int(shownLines().size())};
}

void AppTextLine::setWhole(bool whole)
{
    // build() calls this every time, so an unchanged value returns without asking for a new
    // layout.
    if (_whole == whole)
        return;
    _whole = whole;
    updateGeometry();
}

QSize AppTextLine::minimumSizeHint() const
{
    // A whole text may not shrink below its hint; any other may shrink to the width of a lone
    // ellipsis, and visibleLines() then cuts it.
    if (_whole)
        return sizeHint();
    return {fontMetrics().horizontalAdvance(kEllipsis), lineHeight() * int(shownLines().size())};
}

void AppTextLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(_color);
    painter.setFont(font());
    // Line i starts at i times the step: with 18 px the third line begins at 36.
    const int step = lineHeight();
    const QStringList lines = visibleLines();
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(0, i * step, width(), step), int(_alignment | Qt::AlignVCenter), lines[i]);
}
