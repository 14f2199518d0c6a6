/*
 * Captures log output through a replaced Qt message handler and searches it for planted values.
 * One test reads the debug switch of each logging category before and after the environment
 * variable is set. The other sends one sale online and one through the offline queue with every
 * zorvi category at debug level, then looks for the planted texts in all that was captured.
 * Handler, filter rules, environment and settings are global to the process, so cleanup() resets
 * them after each test.
 */
#include <QLoggingCategory>
#include <QTest>

#include "base/app_settings.h"
#include "../queue/queue_test_support.h"
#include "core/model/customer.h"
#include "base/log.h"
#include "base/log_settings.h"
#include "core/session/session.h"

using namespace queue_test;

namespace {
QStringList g_log;
// Non-null exactly while capture() is installed, which is how cleanup() knows whether there is a
// handler to restore.
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category name goes in front of the text, so it is searched too; a context may come
    // without one.
    g_log << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message;
    Q_UNUSED(type);
}
} // namespace

// What the program writes to its console: no debug output unless the
// operator asks for it, and never a customer's or a card's details.
class TestLogPrivacy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this even after a failed check, which may have left a test before its own
    // restore.
    void cleanup()
    {
        if (g_previous)
            qInstallMessageHandler(g_previous);
        g_previous = nullptr;
        g_log.clear();
        QLoggingCategory::setFilterRules(QString());
        qunsetenv("ZORVI_DEBUG_LOG");
        AppSettings::reload();
    }

    void debugCategoriesAreOffUnlessAskedFor()
    {
        const QList<const QLoggingCategory *> categories{&lcState(), &lcNetwork(), &lcStore(), &lcPrinting(), &lcApp()};
        for (const QLoggingCategory *c : categories) {
            QVERIFY2(!c->isDebugEnabled(), c->categoryName());
            QVERIFY2(c->isInfoEnabled(), c->categoryName());
        }
        qputenv("ZORVI_DEBUG_LOG", "1");
        AppSettings::reload();
        applyLogSettings();
        for (const QLoggingCategory *c : categories)
            QVERIFY2(c->isDebugEnabled(), c->categoryName());
    }

    // Everything at debug level on, one sale posted, one queued and synced:
    // the customer's name and phone, the card's approval code and the
    // terminal's transaction number appear nowhere.
    void aSaleLeavesNoPersonalDataInTheLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zorvi.*.debug=true"));
        g_previous = qInstallMessageHandler(capture);
        const QStringList secrets{QStringLiteral("Nadia Secretname"), QStringLiteral("0559998887"),
                                  QStringLiteral("APPR771122"), QStringLiteral("TRN99887766"),
                                  QStringLiteral("REF55443322")};
        {
            // The inner block destroys the fixture while capture() is still installed, so what it
            // logs on its way out is searched as well.
            QueueFixture fx;
            auto withSecrets = [&](int n) {
                Invoice s = sale(n);
                s.customer = Customer::fromJson(Json{{"en_name", secrets[0].toStdString()},
                                                     {"ar_name", secrets[0].toStdString()},
                                                     {"phone", secrets[1].toStdString()}});
                s.approvalCode = secrets[2];
                s.transactionNo = secrets[3];
                s.referenceNo = secrets[4];
                return s;
            };
            QVERIFY(await(InvoiceRepository(fx.session).sendInvoice(withSecrets(1))).accepted());
            setOnline(false);
            QVERIFY(await(InvoiceRepository(fx.session).sendInvoice(withSecrets(2))).queued());
            setOnline(true);
            await(InvoiceRepository(fx.session).syncInvoices());
            // Shows that the queued sale really was posted, so the sync path has had its chance to
            // log.
            QVERIFY(fx.storedNumbers().contains(saleNo(2)));
        }
        qInstallMessageHandler(g_previous);
        g_previous = nullptr;
        QVERIFY(!g_log.isEmpty()); // debug output was on
        const QString log = g_log.join(QLatin1Char('\n'));
        for (const QString &secret : secrets)
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }
};

QTEST_MAIN(TestLogPrivacy)
#include "tst_log_privacy.moc"
