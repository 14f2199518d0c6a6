/*
 * Checks how the next local invoice number is formed and which number is kept when the stored one
 * meets the server's. Numbers are texts made of a prefix and a counter, and the counters are
 * compared as numbers of any length. reconcile() also depends on whether sales are still queued.
 * Both tests are driven by tables in which a row gives the inputs and the expected text.
 */
#include <QTest>

#include "core/repository/invoice_numbering.h"

// Local invoice numbers never go backwards and never throw.
class TestInvoiceNumbering : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reconcile_data()
    {
        QTest::addColumn<QString>("local"); // "<none>": nothing stored
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("kept");
        QTest::newRow("nothing stored") << "<none>" << "inv-5" << false << "inv-5";
        QTest::newRow("server ahead") << "inv-5" << "inv-7" << false << "inv-7";
        QTest::newRow("server behind") << "inv-7" << "inv-5" << false << "inv-7";
        QTest::newRow("server behind, queued sales") << "inv-7" << "inv-5" << true << "inv-7";
        QTest::newRow("equal") << "inv-7" << "inv-7" << false << "inv-7";
        // As text "inv-9" would sort after "inv-10", because 9 comes after 1. The counters 9 and
        // 10 are what count.
        QTest::newRow("numeric, not text order") << "inv-9" << "inv-10" << false << "inv-10";
        QTest::newRow("numeric, not text order, behind") << "inv-10" << "inv-9" << false << "inv-10";
        QTest::newRow("leading zeros") << "inv-0009" << "inv-10" << false << "inv-10";
        QTest::newRow("leading zeros, behind") << "inv-10" << "inv-0009" << false << "inv-10";
        // Both counters exceed the 64-bit limit of about 1.8 × 10^19, so a conversion to an
        // integer type would fail here.
        QTest::newRow("beyond 64 bits") << "inv-99999999999999999999" << "inv-100000000000000000000" << false
                                        << "inv-100000000000000000000";
        QTest::newRow("no prefix") << "12" << "13" << false << "13";
        // Counters under different prefixes are not compared: 3 replaces 50. This happens only
        // with an empty queue; with queued sales, as in the next row, the local number stays.
        QTest::newRow("other prefix, queue empty") << "inv-50" << "shop-3" << false << "shop-3";
        QTest::newRow("other prefix, queued sales") << "inv-50" << "shop-3" << true << "inv-50";
        QTest::newRow("server without digits, queued") << "inv-50" << "inv-" << true << "inv-50";
        QTest::newRow("empty server number") << "inv-50" << "" << false << "inv-50";
        // An empty local number gives way to the server's even while sales are queued.
        QTest::newRow("empty local number") << "" << "inv-2" << true << "inv-2";
    }
    void reconcile()
    {
        QFETCH(QString, local);
        QFETCH(QString, server);
        QFETCH(bool, queued);
        QFETCH(QString, kept);
        // Turns the marker into an unset optional, so that "nothing stored" and "stored but empty"
        // remain separate cases.
        const std::optional<QString> stored = local == QLatin1String("<none>") ? std::nullopt : std::optional(local);
        QCOMPARE(InvoiceNumbering::reconcile(stored, server, queued), kept);
    }

    void next_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        QTest::newRow("plain") << "inv-0" << "inv-1";
        QTest::newRow("leading zeros dropped") << "inv-007" << "inv-8";
        QTest::newRow("no dash") << "41" << "42";
        QTest::newRow("carry") << "inv-99" << "inv-100";
        QTest::newRow("beyond 64 bits") << "inv-99999999999999999999" << "inv-100000000000000000000";
        // Padding is kept here, 0099 to 0100, while "inv-007" above loses its zeros and becomes
        // "inv-8".
        QTest::newRow("second dash: last digits raised") << "A-B-0099" << "A-B-0100";
        QTest::newRow("letters after the counter") << "inv-12x" << "inv-13x";
        // Without digits there is nothing to raise, so counting starts at 1.
        QTest::newRow("no digits") << "inv-" << "inv-1";
        QTest::newRow("empty") << "" << "1";
        QTest::newRow("arabic letters") << "فاتورة-9" << "فاتورة-10";
    }
    void next()
    {
        QFETCH(QString, last);
        QFETCH(QString, next);
        QCOMPARE(InvoiceNumbering::next(last), next);
        // The new number must also count as ahead of the old one. Rows without digits, "inv-" and
        // the empty text, are exempt because they have no counter to compare.
        QVERIFY(InvoiceNumbering::isAhead(InvoiceNumbering::next(last), last) || !last.contains(QRegularExpression(QStringLiteral("[0-9]"))));
    }
};

QTEST_MAIN(TestInvoiceNumbering)
#include "tst_invoice_numbering.moc"
