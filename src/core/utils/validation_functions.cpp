/*
 * Checks form input by its syntax alone, without looking up a domain. isEmail() cuts the text at
 * an @ and hands each half to helpers that accept one form of local part or domain apiece.
 * validateText() gives a translated message instead of a flag, so an empty optional means the
 * input passed.
 */
#include "core/utils/validation_functions.h"

#include <QHostAddress>
#include <QRegularExpression>

#include "core/utils/app_localizations.h"

namespace {

bool isAtomChar(QChar c)
{
    if (c.unicode() > 127)
        return true;
    if (c.isLetterOrNumber())
        return true;
    return QStringLiteral("!#$%&'*+-/=?^_{|}~`").contains(c);
}

bool isDotAtom(const QString &s)
{
    if (s.isEmpty())
        return false;
    // The split keeps empty pieces, so a leading, trailing or doubled dot, as in "a..b", yields an
    // empty atom and fails.
    for (const QString &atom : s.split(QLatin1Char('.'))) {
        if (atom.isEmpty())
            return false;
        for (QChar c : atom)
            if (!isAtomChar(c))
                return false;
    }
    return true;
}

bool isQuotedString(const QString &s)
{
    // The length check matters for a lone quote, which both starts and ends with one.
    if (s.size() < 2 || !s.startsWith(QLatin1Char('"')) || !s.endsWith(QLatin1Char('"')))
        return false;
    for (qsizetype i = 1; i < s.size() - 1; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\')) {
            // The escaped character is skipped, so \" does not end the string. A backslash right
            // before the closing quote has nothing left to escape and fails.
            if (++i >= s.size() - 1)
                return false;
        } else if (c == QLatin1Char('"') || c.unicode() < 32) {
            return false;
        }
    }
    return true;
}

bool isDomainLabel(const QString &label)
{
    // A hyphen may stand only inside a label. The optional group lets one character pass and caps
    // the length at 1 + 61 + 1 = 63.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9\\x{80}-\\x{FFFF}]([A-Za-z0-9\\x{80}-\\x{FFFF}-]{0,61}[A-Za-z0-9\\x{80}-\\x{FFFF}])?$"));
    return re.match(label).hasMatch();
}

bool isDomain(const QString &domain)
{
    const QStringList labels = domain.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    for (const QString &label : labels)
        if (!isDomainLabel(label))
            return false;
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    return !allDigits.match(labels.last()).hasMatch();
}

bool isAddressLiteral(const QString &domain)
{
    if (!domain.startsWith(QLatin1Char('[')) || !domain.endsWith(QLatin1Char(']')))
        return false;
    const QString inner = domain.mid(1, domain.size() - 2);
    if (inner.startsWith(QLatin1String("ipv6:"), Qt::CaseInsensitive)) {
        QHostAddress address;
        // setAddress() reads IPv4 text too, hence the protocol check after the prefix.
        return address.setAddress(inner.mid(5)) && address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    static const QRegularExpression ipv4(
        QStringLiteral("^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}$"));
    return ipv4.match(inner).hasMatch();
}

} // namespace

namespace Validation {

std::optional<QString> validateText(const std::optional<QString> &text, const QString &labelKey)
{
    if (text && !text->isEmpty())
        return std::nullopt;
    const QString label = labelKey.isEmpty() ? QStringLiteral("this_field") : labelKey;
    return LocaleEx::tr(label) + QLatin1Char(' ') + LocaleEx::tr(QStringLiteral("cannot_be_empty"));
}

bool isEmail(const QString &text)
{
    if (text.size() >= 255)
        return false;
    // The last @ is the separator because a quoted local part may hold one itself, as in
    // "a@b"@example.com.
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    // Covers a missing @ (-1), an empty local part (0) and an empty domain.
    if (at <= 0 || at == text.size() - 1)
        return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.size() > 64)
        return false;
    if (!isDotAtom(local) && !isQuotedString(local))
        return false;
    return isDomain(domain) || isAddressLiteral(domain);
}

bool isPassword(const QString &text)
{
    return text.size() >= minPasswordLength;
}

} // namespace Validation
