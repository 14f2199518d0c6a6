#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What a sale should come to, worked out the way a careful clerk would with
// the seed's price tags and a pencil: a second, deliberately simple reckoning
// that shares no code with the program, so a pricing fault in the program
// cannot hide in the expected figures. Money is whole halalas throughout.
//
// The rules (the store is in ZATCA phase 2, so every step rounds to the
// halala, halves away from zero):
// - an included rate comes out of the price as sold: tax = price × r / (100 + r);
//   a rate added on top is taken from the net price: tax = net × r / 100;
// - a line discount (the customer's rate) lowers the line as sold, and its
//   taxes are taken again from the lowered amount;
// - an invoice discount is money off the amount due, spread over the lines
//   in proportion to their value, never more than a line's value, the
//   remainder on the last line that has room; a line that must come to D
//   has net D × 100 / (100 + r1 + r2) and the rest is tax; it replaces the
//   lines' own discounts;
// - sub total (net before discounts) − discount + tax = total.
namespace reckoner {

// One product of the fake back office's seed (tools/backoffice/data/products.json),
// as its tag reads.
struct Tag
{
    QString barcode;
    qint64 id = 0;
    QString enName;
    qint64 price = 0;   // halalas, as sold
    int rate1 = 0;      // percent
    bool included1 = false;
    int rate2 = 0;
    bool included2 = false;
};

// The seed products the walks sell. Fails the lookup (empty barcode) for any other.
const QList<Tag> &seed();
Tag tag(const QString &barcode);
// A seed customer's discount rate (percent) by English name; 0 for anyone else.
double customerRate(const QString &englishName);

// The four figures a sale's summary shows, and the value before discounts.
struct Figures
{
    qint64 subTotal = 0;
    qint64 discount = 0;
    qint64 tax = 0;
    qint64 total = 0;
    qint64 value = 0; // gross, every tax in, before any discount
};

// One line of a cart.
struct Line
{
    Tag tag;
    qint64 count = 1;
    qint64 unitPrice = -1; // halalas; -1: the tag's price
};

class Cart
{
public:
    Cart() = default;
    // Convenience: the seed products by barcode, one of each (a barcode twice: count 2 on one line).
    Cart(std::initializer_list<const char *> barcodes);

    Cart &add(const QString &barcode, qint64 count = 1, qint64 unitPrice = -1);
    Cart &add(const Tag &tag, qint64 count = 1, qint64 unitPrice = -1);
    // The customer's discount rate (percent) on every line.
    Cart &customerRate(double percent);
    // An invoice discount of that many halalas off the amount due.
    Cart &invoiceDiscount(qint64 halalas);
    // An invoice discount of that share (percent) of the value.
    Cart &invoiceRate(int percent);

    const QList<Line> &lines() const { return _lines; }
    Figures figures() const;
    // Each line's figures (after the invoice discount's share, when one is given).
    QList<Figures> lineFigures() const;
    qint64 total() const { return figures().total; }
    qint64 tax() const { return figures().tax; }
    // Money text as the screens write it: "32.00".
    static QString text(qint64 halalas);
    // An amount in riyals as the screens of a language write it: "4.00 SAR",
    // on Arabic screens "4.00 ر.س".
    static QString riyals(qint64 halalas, const QString &language);

private:
    QList<Line> _lines;
public:
    // Empties the cart; the customer's rate stays (the customer is chosen before the first line).
    void clearLines() { _lines.clear(); _invoiceDiscount = 0; _invoiceRate = 0; }
private:
    double _customerRate = 0;
    qint64 _invoiceDiscount = 0;
    int _invoiceRate = 0;
};

// Shares of an invoice discount over lines worth `values` (halalas): in
// proportion to each value, rounded down, the remainder from the last line
// backwards, no share above its line's value.
QList<qint64> spread(const QList<qint64> &values, qint64 discount);

// Halves away from zero: n / d rounded to the nearest whole number (d > 0).
qint64 roundDiv(qint64 n, qint64 d);

} // namespace reckoner
