#pragma once

#include <QString>
#include <optional>

// Input rules of the forms.
namespace Validation {

// The empty-text rule: none when the text is present and not empty (blanks
// pass); otherwise "<label> cannot be empty" in the current language
// (label "this_field" when none is given).
std::optional<QString> validateText(const std::optional<QString> &text, const QString &labelKey = {});

// E-mail syntax: shorter than 255 characters; a local part of dot-separated
// atoms or one quoted string, at most 64 characters; a domain of
// dot-separated labels with at least one dot whose last label is not all
// digits, or an address literal ([IPv4] or [IPv6:...]).
bool isEmail(const QString &text);
// The sign-in password rule: at least 8 characters.
bool isPassword(const QString &text);
inline constexpr int minPasswordLength = 8;

} // namespace Validation
