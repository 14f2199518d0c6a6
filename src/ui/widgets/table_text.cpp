/*
 * Draws a table cell's text in at most three lines and reports a tap on it when the owner gave a
 * callback. Both the constructor and setText() go through build(), which restyles the one label
 * from the stored options and the current scale. For a fitted cell each resize runs fit(), which
 * changes that scale and builds again.
 */
#include "ui/widgets/table_text.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"

namespace {
double textSizeUnits(bool fitted) { return fitted ? 8 : 6.5; }
} // namespace

TableText::TableText(TableTextOptions options, QWidget *parent) : BuildableWidget(parent), _options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(_options.padding);
    _text = new AppText(AppTextOptions{.text = _options.text, .textAlign = _options.textAlign, .maxLines = 3}, this);
    // Presses on the label fall through to the cell, whose own handlers decide about the tap.
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_text);
    if (_options.onTap)
        setCursor(Qt::PointingHandCursor);
    build();
}

TableText *TableText::fitted(TableTextOptions options, QWidget *parent)
{
    options.fitted = true;
    return new TableText(std::move(options), parent);
}

double TableText::fontPx() const { return _text->textFont().pixelSize(); }

void TableText::setText(const QString &text)
{
    _options.text = text;
    build();
}

void TableText::build()
{
    const QColor colour = _options.onTap ? AppColors::primaryColorLight() : themeOf(this).primaryColorDark;
    const double size = textSizeUnits(_options.fitted) * _scale;
    _text->restyle([&](AppTextOptions &o) {
        o.text = _options.text;
        o.color = colour;
        o.size = Length::sp(size);
        o.height = Length(1.3);
        o.maxLines = 3;
        o.textAlign = _options.textAlign;
    });
}

void TableText::fit()
{
    if (!_options.fitted)
        return;
    // The whole text shrinks until its widest line fits the cell.
    QFont font = _text->textFont();
    // Measured at the unscaled size, not the label's current one, so the text can grow back when
    // the cell widens.
    font.setPixelSize(std::max(1, int(std::lround(Length::sp(textSizeUnits(true)).px()))));
    const QFontMetrics metrics(font);
    int widest = 1;
    for (const QString &line : _options.text.split(QLatin1Char('\n')).mid(0, 3))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int available = std::max(1, contentsRect().width());
    // Never enlarges: 90 px available for a 120 px line gives 0.75, so 8 becomes 6; 200 px gives
    // 1.
    const double scale = std::min(1.0, double(available) / double(widest));
    // Changes of 0.01 or less are skipped, sparing a rebuild.
    if (std::abs(scale - _scale) > 0.01) {
        _scale = scale;
        build();
    }
}

void TableText::resizeEvent(QResizeEvent *event)
{
    BuildableWidget::resizeEvent(event);
    fit();
}

void TableText::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press brings the release here; without a callback it passes to the parent.
    if (_options.onTap)
        event->accept();
    else
        event->ignore();
}

void TableText::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the cell cancels the tap.
    if (_options.onTap && rect().contains(event->position().toPoint())) {
        _options.onTap();
        return;
    }
    event->ignore();
}
