#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_text_styles.h"

class QHBoxLayout;
class QLabel;
class AppTextLine;

// What an AppText shows and how. Every option is optional.
struct AppTextOptions
{
    QString text;                            // literal text, shown unchanged
    QString translation;                     // locale key; when not empty it wins over text
    std::optional<QString> suffixTranslation; // second key, appended with a blank before and after
    std::optional<QColor> color;             // default: the theme's primaryColorDark
    std::optional<Length> size;              // default: 12 font units
    int fontWeight = 400;                    // always replaces the style's weight
    std::optional<TextStyle> style;          // default: AppTextStyles::regular_14()
    Qt::Alignment textAlign = Qt::AlignLeading;
    int maxLines = 1;
    std::optional<Length> height;            // line height, a multiplier of the font size
    QMargins padding;                        // logical pixels around the text
    std::function<void()> onTap;
    QIcon preIcon;
    QWidget *suffix = nullptr;               // taken over by the AppText
    Qt::Alignment mainAxisAlignment = Qt::AlignLeading;
    bool spacer = false;                     // push a non-flexible suffix to the row's end
    bool whole = false;                      // never shortened: layouts keep room for all of it (captions)
};

// The shared text widget: a literal text or a locale key, the riyal-font
// rule, at most maxLines lines (breaking only at line breaks) cut with an
// ellipsis, an optional leading icon and trailing widget.
class AppText : public BuildableWidget
{
    Q_OBJECT
public:
    explicit AppText(AppTextOptions options = {}, QWidget *parent = nullptr);
    AppText(const QString &text, QWidget *parent);

    // The text of a key in the current locale, or the key itself.
    static QString translate(const QWidget *context, const QString &key);
    // The store's currency text as the screens show it: a code the locale
    // knows ("SAR") in the screen's language, any other text as it came.
    static QString currency(const std::optional<QString> &code);

    // The displayed string: the translation (or the text) and the suffix.
    QString buildText() const;
    // True when the literal text or the key itself (never its translation)
    // holds the riyal sign U+E900: the whole text is then drawn in "Riyal".
    static bool usesRiyalFont(const AppTextOptions &options);
    // The riyal sign in the "Riyal" font.
    static constexpr QChar riyalSign{0xE900};

    const AppTextOptions &options() const { return _options; }
    void setText(const QString &text);
    void setTranslation(const QString &key);
    void setColor(std::optional<QColor> color);
    void setOnTap(std::function<void()> onTap);
    // Changes the options that do not shape the row (not preIcon, suffix,
    // spacer) and draws again.
    void restyle(const std::function<void(AppTextOptions &)> &change);

    // What is drawn, for callers that measure or check it.
    QString displayedText() const;
    QFont textFont() const;
    QColor textColor() const;
    // Line height in logical pixels, or none for the font's own.
    std::optional<double> lineHeightPx() const;
    // The lines as drawn at the current width (cut and ellipsised).
    QStringList visibleLines() const;

protected:
    void build() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AppTextOptions _options;
    AppTextLine *_line = nullptr;
    QLabel *_icon = nullptr;
    QHBoxLayout *_row = nullptr;
};

// The text painter of AppText: breaks only at line breaks, at most maxLines
// lines, each cut with an ellipsis to the width.
class AppTextLine : public QWidget
{
    Q_OBJECT
public:
    explicit AppTextLine(QWidget *parent = nullptr);

    void setContent(const QString &text, const QFont &font, const QColor &color, int maxLines,
                    std::optional<double> lineHeightPx, Qt::Alignment alignment);
    QStringList visibleLines() const;
    // A text that layouts may not shorten: its minimum width is its whole width.
    void setWhole(bool whole);
    const QString &text() const { return _text; }
    const QColor &color() const { return _color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList shownLines() const;
    int lineHeight() const;

    QString _text;
    QColor _color;
    int _maxLines = 1;
    bool _whole = false;
    std::optional<double> _lineHeightPx;
    Qt::Alignment _alignment = Qt::AlignLeading;
};
