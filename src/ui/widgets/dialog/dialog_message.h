#pragma once

#include "ui/widgets/plain_label.h"

// The message of an error or warning dialog: the translation of a key (a
// text without a locale entry, such as a failure's text, as it is), plain
// text, centred and wrapped onto as many lines as it needs, so a long
// message is never cut off in the narrow dialog.
class DialogMessage : public PlainLabel
{
    Q_OBJECT
public:
    explicit DialogMessage(const QString &key, QWidget *parent = nullptr);
    const QString &key() const { return _key; }

private:
    QString _key;
};
