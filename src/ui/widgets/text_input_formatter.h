#pragma once

#include <QString>
#include <memory>
#include <vector>

// Rewrites the text of a field after each edit (before anyone sees it).
class TextInputFormatter
{
public:
    virtual ~TextInputFormatter() = default;
    // The text to keep, given the text before the edit and the edited text.
    virtual QString format(const QString &oldText, const QString &newText) const = 0;
    // The field keeps numbers only (an amount, a count, a rate): it says so
    // to the platform.
    virtual bool numbersOnly() const { return false; }
};

using TextInputFormatters = std::vector<std::shared_ptr<const TextInputFormatter>>;

// The kind of keyboard a field asks for. On the desktop it only matters for
// the plain number keyboard, which brings the number filter.
struct TextInputType
{
    enum class Kind { Text, Number, Email, Phone, Multiline, Url, Name, Password };

    Kind kind = Kind::Text;
    bool isSigned = false;
    bool decimal = false;

    static TextInputType text() { return {}; }
    static TextInputType number(bool isSigned = false, bool decimal = false) { return {Kind::Number, isSigned, decimal}; }
    static TextInputType multiline() { return {Kind::Multiline}; }
    // The number keyboard with neither the signed nor the decimal option.
    bool isPlainNumber() const { return kind == Kind::Number && !isSigned && !decimal; }
    bool operator==(const TextInputType &) const = default;
};
