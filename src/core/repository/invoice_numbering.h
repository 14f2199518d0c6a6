#pragma once

#include <QString>
#include <optional>

// The rules of local invoice numbers. A number is a prefix running up to and
// including the first "-" followed by a decimal counter (without a "-" the
// whole text is the counter). Numbers never go backwards: a sale number
// given out twice would be taken by the back office for the same sale.
class InvoiceNumbering
{
public:
    // The number after `last`: the prefix and the counter plus 1 in plain
    // decimal ("inv-007" -> "inv-8"). When the counter is not a decimal
    // number, the last run of digits is raised keeping its width
    // ("A-B-0099" -> "A-B-0100"); a text without digits gets "1" appended.
    // Counters of any length are handled; nothing throws.
    static QString next(const QString &last);

    // Whether `candidate` is ahead of `current`: same text around the
    // counter, and a greater counter compared as a number.
    static bool isAhead(const QString &candidate, const QString &current);

    // Whether the two numbers belong to one series (same text around their
    // counters), so that they can be compared at all.
    static bool sameSeries(const QString &a, const QString &b);

    // The series a number belongs to: its text with the counter written as
    // "{n}" ("inv-0042" -> "inv-{n}"); empty for a text without digits.
    static QString series(const QString &number);

    // The number to keep locally after the back office reported its last
    // one: the server's when it is ahead, or when nothing is stored; when the
    // two are of different series, the server's only while no sale waits in
    // the offline queue. Otherwise the local number stays.
    static QString reconcile(const std::optional<QString> &local, const QString &server, bool offlineQueueHasSales);
};
