/*
 * Builds the content of the shortcuts dialog afresh on each call: an introduction, a gap and one
 * coloured row per key, handed to AppDialogs as a single widget. The rows only explain; no key is
 * bound to an action here. Both the introduction and the row texts are made by wrapped(), which
 * translates a locale key and lets the text run over several lines. A row sets its margins and key
 * colour in build() and paints its own background.
 */
#include "ui/screens/home/widgets/show_shortcuts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/resources/app_corners.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/plain_label.h"

namespace {
// A text wrapped onto as many lines as it needs at the dialog's width.
PlainLabel *wrapped(const QString &key, Length size, QWidget *parent)
{
    auto *label = new PlainLabel(AppText::translate(parent, key), parent);
    // The locale key doubles as the object name, so the label has the same name in every language.
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The text style supplies the font and `size` replaces its height in whole pixels. The lower
    // bound of 1 is needed because Qt refuses a pixel size of zero or less.
    QFont font = AppTextStyles::regular_14().font();
    font.setPixelSize(std::max(1, size.rounded()));
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, themeOf(parent).primaryColorDark);
    label->setPalette(p);
    return label;
}

// One row: the key name and what it does, on the theme's primary colour.
class ShortcutRow : public BuildableWidget
{
public:
    ShortcutRow(const QString &key, const QString &infoKey, QWidget *parent) : BuildableWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        _key = new PlainLabel(key, this);
        // Every key name in a column as wide as the widest ("F10").
        _key->setMinimumWidth(_key->fontMetrics().horizontalAdvance(QStringLiteral("F10")) + 2);
        // Aligned to the top, the key name stays level with the first line when the explanation
        // beside it wraps. The explanation has the stretch factor 1 and so gets the width the key
        // column leaves over.
        row->addWidget(_key, 0, Qt::AlignTop);
        row->addWidget(SizeExtensionBox::widthBox(10, this));
        row->addWidget(wrapped(infoKey, Length::sp(10), this), 1);
        // build() uses the layout and _key, so it may run only after both exist.
        build();
    }

protected:
    void build() override
    {
        const int pad = Length::r(5).rounded();
        layout()->setContentsMargins(pad, pad, pad, pad);
        QPalette p = _key->palette();
        p.setColor(QPalette::WindowText, themeOf(this).highlightColor);
        _key->setPalette(p);
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        // Only the background is painted here: the two labels are child widgets, which Qt draws on
        // top afterwards.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeOf(this).primaryColor);
        const double r = AppCorners::smRadius().px();
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }

private:
    PlainLabel *_key;
};
} // namespace

void showShortcuts(QWidget *context)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("shortcutsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Length::h(2).rounded());
    column->addWidget(wrapped(QStringLiteral("shortcuts_msg"), Length::sp(12), content));
    column->addWidget(SizeExtensionBox::heightBox(10, content));
    // The order of this list is the order of the rows. The first part of a pair is shown as it
    // stands, the second is a locale key.
    const QList<std::pair<QString, QString>> rows{{QStringLiteral("F6"), QStringLiteral("f6Info")},
                                                  {QStringLiteral("F7"), QStringLiteral("f7Info")},
                                                  {QStringLiteral("F8"), QStringLiteral("f8Info")},
                                                  {QStringLiteral("F9"), QStringLiteral("f9Info")},
                                                  {QStringLiteral("F10"), QStringLiteral("f10Info")}};
    for (const auto &[key, info] : rows)
        column->addWidget(new ShortcutRow(key, info, content));
    AppDialogs::showAlertDialog(context, AppAlertDialogOptions{.title = QStringLiteral("shortcuts"),
                                                               .children = {content},
                                                               .dismissible = true,
                                                               // wide enough for every row to be read without scrolling
                                                               .large = true});
}
