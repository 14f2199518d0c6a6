/*
 * Builds an HTML receipt by appending one fragment per call to a single string, which content
 * wraps in the fixed head and style sheet. The order of the add calls is the order on the page.
 * content changes nothing, so it can be called repeatedly or between additions.
 */
#include "core/helpers/invoice/receipt_section_text.h"

#include <QRegularExpression>

namespace {

QString esc(const QString &text) { return text.toHtmlEscaped(); }

// Em sizes multiply through nesting: text-medium inside the body is 1.8 × 1.2 = 2.16 times the
// root size.
const char *kStyle = R"(<style>
body, p { margin: 0px; padding: 0px; font-family: helvetica, "Noto Sans", "Noto Sans Arabic", sans-serif; }
body { background: #eee; width: 576px; font-size: 1.8em; }
.receipt { max-width: 576px; margin: auto; background: white; }
.container { padding: 5px 15px; }
hr { border-top: 2px dashed black; }
.text-center { text-align: center; } .text-left { text-align: left; } .text-right { text-align: right; } .text-justify { text-align: justify; }
.right { float: right; } .left { float: left; }
span { color: black; font-family: helvetica, "Noto Sans", "Noto Sans Arabic", sans-serif; }
.full-width { width: 100%; } .inline-block { display: inline-block; }
.text-extra-large { font-size: 2.2em; } .text-large { font-size: 1.6em; } .text-medium { font-size: 1.2em; } .text-small { font-size: 0.8em; }
</style>)";

} // namespace

void ReceiptSectionText::addText(const QString &text)
{
    _html += QStringLiteral("<div class=\"text-center text-medium\"><p>%1</p></div>").arg(esc(text));
}

void ReceiptSectionText::addLeftRightText(const QString &left, const QString &right)
{
    // Both texts go into one arg call, which replaces the markers in a single pass: a left text of
    // "5 %2" stays as written instead of swallowing the right one.
    _html += QStringLiteral("<p class=\"full-width inline-block\"><span class=\"left text-medium\">%1</span>"
                            "<span class=\"right text-medium\">%2</span></p>")
                 .arg(esc(left), esc(right));
}

void ReceiptSectionText::addSpacer(int count, bool useDashed)
{
    for (int i = 0; i < count; ++i)
        _html += useDashed ? QStringLiteral("<hr>") : QStringLiteral("<br>");
}

void ReceiptSectionText::addImage(const QString &base64Png)
{
    // Only Base64 characters may stand inside the data address.
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/=\\s]*$"));
    // A text with any other character adds no fragment at all. Whitespace passes, as Base64 is
    // often broken into lines, and is removed below.
    if (!base64.match(base64Png).hasMatch())
        return;
    QString clean = base64Png;
    clean.remove(QRegularExpression(QStringLiteral("\\s")));
    _html += QStringLiteral("<div class=\"text-center\"><img src=\"data:image/png;base64,%1\" width=\"200\"></div>").arg(clean);
}

QString ReceiptSectionText::content() const
{
    // The fragments are joined with + and not through arg, so a "%1" inside a receipt text is left
    // alone.
    return QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"UTF-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">"
                          "<title>RECEIPT</title></head>")
        + QString::fromUtf8(kStyle)
        + QStringLiteral("<body><div class=\"receipt\"><div class=\"container\"><!-- testing part -->") + _html
        + QStringLiteral("</div></div></body></html>");
}
