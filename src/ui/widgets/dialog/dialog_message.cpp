/*
 * Does all its work at construction: translates the key, scales the font and takes the text colour
 * from the theme.
 */
#include "ui/widgets/dialog/dialog_message.h"

#include "ui/helper/screen_util.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"

DialogMessage::DialogMessage(const QString &key, QWidget *parent) : PlainLabel(parent), _key(key)
{
    setText(AppText::translate(this, key));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    QFont font = AppTextStyles::regular_14().font();
    // Qt refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, Length::sp(12).rounded()));
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, themeOf().primaryColorDark);
    setPalette(p);
}
