#pragma once

#include "ui/widgets/text_input_formatter.h"

// Keeps only a leading decimal number: the leading digits, at most one point
// and the digits after it ("12a" -> "12", "12.5.3" -> "12.5"). A text that
// does not start with a digit becomes empty (".5", "-3").
class NumberInputFilter : public TextInputFormatter
{
public:
    QString format(const QString &oldText, const QString &newText) const override;
    bool numbersOnly() const override { return true; }
    static QString keepNumber(const QString &text);
};
