/*
 * Switches the label to plain text before the first text is set.
 */
#include "ui/widgets/plain_label.h"

PlainLabel::PlainLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setText(text);
}
