/*
 * Prices a cart in whole halalas from a small hand-kept table of product tags. Each line is first
 * split into net and two taxes at list price, then split again at its lowered amount when a
 * discount applies, and the two splits together give the line's figures. An invoice discount is
 * shared out over the lines by gross value, while a customer rate works on each line alone. Cart
 * totals are sums of finished line figures, so rounding is settled per line before anything is
 * added up.
 */
#include "reckoner.h"

#include <algorithm>

namespace reckoner {

const QList<Tag> &seed()
{
    // Copied by hand from tools/backoffice/data/products.json ("tax_type"
    // 1: the first rate is in the price; "tax_type_2" true: the second is).
    static const QList<Tag> tags{
        {"6280000010016", 1001, "Mineral Water Small", 1901, 15, true, 0, false},
        {"6280000010023", 1002, "Orange Juice Medium", 400, 15, true, 5, false},
        {"6280000010030", 1003, "Apple Juice Large", 452, 15, false, 0, false},
        {"6280000010054", 1005, "Green Tea Economy", 1000, 15, true, 0, false},
        {"6280000010092", 1009, "White Bread Family", 5597, 15, false, 0, false},
        {"6280000010115", 1011, "Croissant Small", 500, 15, false, 0, false},
        {"6280000011235", 1123, "Oranges Large", 2800, 15, false, 5, true},
        {"6280000011242", 1124, "Sukkari Dates Family", 8000, 15, false, 0, false},
        {"6280000011778", 1177, "Arabic Coffee", 1200, 15, true, 0, false},
        {"6280000011914", 1191, "Men's Thobe", 28000, 15, false, 0, false},
        {"6280000011990", 1199, "Open Service", 0, 15, false, 0, false},
        {"20001", 1200, "Fresh Tomatoes", 650, 15, true, 0, false},
    };
    return tags;
}

Tag tag(const QString &barcode)
{
    for (const Tag &t : seed())
        if (t.barcode == barcode)
            return t;
    return {};
}

double customerRate(const QString &englishName)
{
    // tools/backoffice/data/customers.json, "discount" (customers on the base price list only).
    static const QList<std::pair<QString, double>> rates{
        {"Sara Alqahtani", 5}, {"Fahad Aldosari", 2.5}, {"Noura Alshehri", 10}, {"Reem Alzahrani", 5}};
    for (const auto &[name, rate] : rates)
        if (name == englishName)
            return rate;
    return 0;
}

qint64 roundDiv(qint64 n, qint64 d)
{
    const qint64 whole = n / d;
    const qint64 rest = n % d;
    // Integer division drops the fraction towards zero, so a remainder of half or more moves the
    // result one step outwards. The step takes its sign from n, because whole may be 0: -1 / 2
    // gives whole 0, rest -1 and the result -1.
    if (2 * (rest < 0 ? -rest : rest) >= d)
        return whole + (n < 0 ? -1 : 1);
    return whole;
}

namespace {

// Net and taxes of an amount as sold (a unit or a whole line).
struct Split
{
    qint64 net = 0;
    qint64 tax1 = 0;
    qint64 tax2 = 0;
    qint64 due() const { return net + tax1 + tax2; }
};

Split splitAsSold(const Tag &t, qint64 amount)
{
    Split s;
    if (t.included1 && t.included2) {
        s.net = amount - roundDiv(amount * (t.rate1 + t.rate2), 100 + t.rate1 + t.rate2);
        s.tax1 = roundDiv(t.rate1 * s.net, 100);
        s.tax2 = roundDiv(t.rate2 * s.net, 100);
    } else if (t.included1) {
        // The included tax comes out first and net is what remains, so the two add back to the
        // amount exactly; the second tax is then worked on that net. For 400 at 15 included and 5
        // on top: tax1 52, net 348, tax2 17, due 417.
        s.tax1 = roundDiv(amount * t.rate1, 100 + t.rate1);
        s.net = amount - s.tax1;
        s.tax2 = roundDiv(t.rate2 * s.net, 100);
    } else if (t.included2) {
        s.tax2 = roundDiv(amount * t.rate2, 100 + t.rate2);
        s.net = amount - s.tax2;
        s.tax1 = roundDiv(t.rate1 * s.net, 100);
    } else {
        s.net = amount;
        s.tax1 = roundDiv(t.rate1 * amount, 100);
        s.tax2 = roundDiv(t.rate2 * amount, 100);
    }
    return s;
}

// A line that must come to exactly `due`, taxes in.
Split splitDue(const Tag &t, qint64 due)
{
    Split s;
    s.net = roundDiv(due * 100, 100 + t.rate1 + t.rate2);
    const qint64 taxes = due - s.net;
    // Taxes are the remainder after net, so the parts add up to due whatever the rounding. With a
    // single rate tax1 takes all of it; otherwise the cap keeps tax2 from going negative. A due of
    // 417 at 15 and 5 gives net 348, taxes 69, tax1 52 and tax2 17.
    s.tax1 = t.rate2 == 0 ? taxes : std::min(taxes, roundDiv(s.net * t.rate1, 100));
    s.tax2 = taxes - s.tax1;
    return s;
}

// The undiscounted line: one unit's figures times the count.
Split listLine(const Line &l)
{
    // Rounding happens per unit, before multiplying: two units at 400 with 15 included and 5 on
    // top carry a second tax of 2 × 17 = 34, where the whole line would round to 35. A unit price
    // of 0 is a real price; only a negative one falls back to the tag.
    const Split unit = splitAsSold(l.tag, l.unitPrice < 0 ? l.tag.price : l.unitPrice);
    return {unit.net * l.count, unit.tax1 * l.count, unit.tax2 * l.count};
}

qint64 asSold(const Line &l, const Split &list)
{
    return list.net + (l.tag.included1 ? list.tax1 : 0) + (l.tag.included2 ? list.tax2 : 0);
}

Figures figuresOf(const Split &list, const Split &sold)
{
    Figures f;
    f.subTotal = list.net;
    // The discount is the drop in net, not in the amount due, which is what makes sub total −
    // discount + tax equal the total.
    f.discount = list.net - sold.net;
    f.tax = sold.tax1 + sold.tax2;
    f.total = sold.due();
    f.value = list.due();
    return f;
}

} // namespace

QList<qint64> spread(const QList<qint64> &values, qint64 discount)
{
    qint64 whole = 0;
    for (qint64 v : values)
        whole += v;
    // Capping at the sum of the values ensures the lines have room for the whole discount.
    discount = std::clamp<qint64>(discount, 0, whole);
    QList<qint64> share(values.size(), 0);
    qint64 given = 0;
    for (qsizetype i = 0; i < values.size() && whole > 0; ++i) {
        share[i] = discount * values[i] / whole;
        given += share[i];
    }
    // Rounding down can leave a few halalas over: 100 over three lines of 100 gives 33 each, and
    // this pass raises the last to 34.
    for (qsizetype i = values.size() - 1; i >= 0 && given < discount; --i) {
        const qint64 more = std::min(values[i] - share[i], discount - given);
        share[i] += more;
        given += more;
    }
    return share;
}

Cart::Cart(std::initializer_list<const char *> barcodes)
{
    for (const char *b : barcodes)
        add(QString::fromLatin1(b));
}

Cart &Cart::add(const QString &barcode, qint64 count, qint64 unitPrice)
{
    return add(tag(barcode), count, unitPrice);
}

Cart &Cart::add(const Tag &t, qint64 count, qint64 unitPrice)
{
    // Lines merge only when product and unit price both match, so a product sold at an overridden
    // price keeps a line of its own.
    for (Line &l : _lines)
        if (l.tag.id == t.id && l.unitPrice == unitPrice) {
            l.count += count;
            return *this;
        }
    _lines.append({t, count, unitPrice});
    return *this;
}

Cart &Cart::customerRate(double percent)
{
    _customerRate = percent;
    return *this;
}

Cart &Cart::invoiceDiscount(qint64 halalas)
{
    _invoiceDiscount = halalas;
    // The fixed amount and the percentage exclude each other; whichever is set last clears the
    // other.
    _invoiceRate = 0;
    return *this;
}

Cart &Cart::invoiceRate(int percent)
{
    _invoiceRate = percent;
    _invoiceDiscount = 0;
    return *this;
}

QList<Figures> Cart::lineFigures() const
{
    QList<Figures> out;
    QList<Split> lists;
    QList<qint64> values;
    qint64 value = 0;
    for (const Line &l : _lines) {
        lists.append(listLine(l));
        values.append(lists.last().due());
        value += values.last();
    }
    const qint64 off = _invoiceRate ? roundDiv(value * _invoiceRate, 100) : _invoiceDiscount;
    if (off > 0) {
        const QList<qint64> shares = spread(values, off);
        // A line whose share is 0 keeps its list split, as splitting it again from the amount due
        // could round differently.
        for (qsizetype i = 0; i < _lines.size(); ++i)
            out.append(figuresOf(lists[i], shares[i] ? splitDue(_lines[i].tag, values[i] - shares[i]) : lists[i]));
        return out;
    }
    for (qsizetype i = 0; i < _lines.size(); ++i) {
        const Line &l = _lines[i];
        const qint64 sold = asSold(l, lists[i]);
        // The rate lowers the price as sold, and the lowered price is rounded.
        const qint64 perMille = qint64(_customerRate * 10 + 0.5);
        // At a rate of 2.5 perMille is 25, so a line sold at 1901 drops to 1853 and lineOff is 48.
        const qint64 lineOff = std::clamp<qint64>(sold - roundDiv(sold * (1000 - perMille), 1000), 0, sold);
        out.append(figuresOf(lists[i], lineOff ? splitAsSold(l.tag, sold - lineOff) : lists[i]));
    }
    return out;
}

Figures Cart::figures() const
{
    Figures sum;
    for (const Figures &f : lineFigures()) {
        sum.subTotal += f.subTotal;
        sum.discount += f.discount;
        sum.tax += f.tax;
        sum.total += f.total;
        sum.value += f.value;
    }
    return sum;
}

QString Cart::text(qint64 halalas)
{
    // The sign is set apart because -5 / 100 is 0 and would lose it; -5 comes out as "-0.05".
    const qint64 a = halalas < 0 ? -halalas : halalas;
    return QStringLiteral("%1%2.%3").arg(halalas < 0 ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Cart::riyals(qint64 halalas, const QString &language)
{
    return text(halalas) + (language == QLatin1String("ar") ? QStringLiteral(" ر.س") : QStringLiteral(" SAR"));
}

} // namespace reckoner
