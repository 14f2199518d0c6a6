#pragma once

#include <cmath>
#include <memory>

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include "awaiting.h"
#include "pos_session.h"
#include "terminal_simulator.h"

#include "core/repository/invoice_repository.h"
#include "base/app_settings.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"
#include "ui/widgets/dialog/checkout_button.h"
#include "ui/widgets/dialog/dialog_frame.h"

namespace paying {
// Money in halalas.
inline qint64 h(const BackOffice::Json &amount) { return std::llround(amount.get<double>() * 100); }
inline qint64 h(double amount) { return std::llround(amount * 100); }
inline qint64 h(const QString &amount) { return std::llround(amount.toDouble() * 100); }
// A JSON text as a QString (empty when it is not a text).
inline QString text(const BackOffice::Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}
} // namespace paying

// The card terminal the paying tests pay through, on a private socket.
class PayingTerminal : public TerminalSimulator
{
public:
    bool open() { return _dir.isValid() && listen(_dir.filePath(QStringLiteral("terminal"))); }
    // The program pays through it, patiently; it approves until told otherwise.
    void use()
    {
        AppSettings::current().cardTerminal = serverName();
        AppSettings::current().cardTerminalTimeoutMs = 20000;
        setMode(TerminalSimulator::Mode::Approve);
    }

private:
    QTemporaryDir _dir;
};

// The selling window as the paying tests drive it: a product sold by the
// scanner, quick pay, and what reached the local back office. What it reads
// of the dialogs (a field's text, a shown total) is for assertions only.
class PayingSession : public PosSession
{
public:
    BackOffice &server() const { return fx->server(); }
    QList<BackOffice::Request> posts() const { return server().requestsTo(InvoiceRepository::invoicePath); }
    // The sales the back office holds with this number.
    int storedWith(const QString &invoiceNo) const
    {
        int n = 0;
        for (const auto &sale : server().data("invoices"))
            if (sale.value("invoice_no", std::string()) == invoiceNo.toStdString())
                ++n;
        return n;
    }
    // The text field of the visible pay field of that name, to read.
    QLineEdit *field(const QString &name) const
    {
        auto *f = qobject_cast<PayFormField *>(dialogNamed(name));
        return f ? f->lineEdit() : nullptr;
    }
    // The amount a payment row of the pay dialog shows ("paymentRow0", ...).
    QString rowAmount(const QString &row) const
    {
        QWidget *w = dialogNamed(row);
        auto *f = w ? w->findChild<PayFormField *>(QStringLiteral("amountField")) : nullptr;
        return f ? f->lineEdit()->text() : QString();
    }
    // The open pay dialog (the one with the checkout button).
    AppAlertDialog *payDialog() const
    {
        for (AppAlertDialog *d : fx->app->window()->findChildren<AppAlertDialog *>())
            if (d->isVisible() && d->checkoutButton())
                return d;
        return nullptr;
    }

    void startAndSignIn(bool opensShift, const QString &language = QStringLiteral("en"))
    {
        start("/LoginScreen", language, QSize(1280, 800));
        signIn(opensShift);
    }
    // The program ends and starts again; the cashier signs in again.
    void restartAndSignIn(const QString &language = QStringLiteral("en"))
    {
        fx->endProgram();
        startAndSignIn(false, language);
    }
    // A product into the cart by the scanner; what the price tags say the
    // cart now comes to (`expected`), in halalas, once the panel under the
    // cart shows that summary.
    qint64 sellOne(const QString &barcode) { return sellOne(barcode, reckoner::tag(barcode)); }
    // The same for a product the test made itself, priced by its own tag.
    qint64 sellOne(const QString &barcode, const reckoner::Tag &tag)
    {
        const qsizetype before = shownLineCount();
        if (before == 0)
            expected.clearLines();
        [&] { QVERIFY2(!tag.barcode.isEmpty(), qPrintable(barcode + " is not in the reckoner's table")); }();
        expected.add(tag);
        [&] { ACT(scan(barcode)); }();
        [&] { QVERIFY(waitUntil([&] { return shownLineCount() == before + 1; }, "shownLineCount() == before + 1")); }();
        [&] { QVERIFY(waitUntil([&] { return shownSummary() == summaryOf(expected.figures()); },
                                "shownSummary() == summaryOf(expected.figures())")); }();
        return expected.total();
    }
    // The n-th sale posted and the cart emptied for the next (with the
    // default customer again).
    void awaitSaved(qsizetype n)
    {
        QVERIFY(waitUntil([&] { return posts().size() == n; }, "posts().size() == n"));
        QVERIFY(waitUntil([&] { return cartShownEmpty(); }, "cartShownEmpty()"));
        expected = reckoner::Cart();
    }
    // F6 (card first) or F7 (cash first) opens quick pay; once its
    // received field is there the dialog is ready for F10.
    void openQuickPay(bool cashFirst)
    {
        ACT(pressToPay(cashFirst ? Qt::Key_F7 : Qt::Key_F6));
        QVERIFY(waitUntil([&] { return openDialog<QuickPayBody>(); }, "openDialog<QuickPayBody>()"));
        QVERIFY(waitUntil([&] { return field("receivedField"); }, "field(\"receivedField\")"));
        QVERIFY(waitUntil([&] { return focused() && openDialog<QuickPayBody>()->isAncestorOf(focused()); },
                          "focused() && openDialog<QuickPayBody>()->isAncestorOf(focused())"));
    }
    // F10: finish without printing.
    void finishQuickPay() { ACT(press(Qt::Key_F10)); }
    void quickPayCash()
    {
        openQuickPay(true);
        finishQuickPay();
    }
    // F8 opens the pay dialog.
    void openPayDialog()
    {
        ACT(pressToPay(Qt::Key_F8));
        QVERIFY(waitUntil([&] { return dialogNamed("payDialogBody"); }, "dialogNamed(\"payDialogBody\")"));
        QVERIFY(waitUntil([&] { return payDialog(); }, "payDialog()"));
    }
    // The pay dialog opened and the customer's points put to the sale: the
    // points field shows `points`, the first payment row what they pay, the
    // second the rest.
    void payWithPoints(const QString &points, const QString &byPoints, const QString &rest)
    {
        openPayDialog();
        ACT(click(tr("payWithPoints"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return field("pointsField")->text() == points; }, "field(\"pointsField\")->text() == points"));
        QVERIFY(waitUntil([&] { return rowAmount("paymentRow0") == byPoints; }, "rowAmount(\"paymentRow0\") == byPoints"));
        QVERIFY(waitUntil([&] { return rowAmount("paymentRow1") == rest; }, "rowAmount(\"paymentRow1\") == rest"));
    }
    // The pay dialog's checkout button.
    void checkout() { ACT(click(tr("pay"), QAccessible::Button)); }
    // "pay" prints the sale: with no printer chosen the printers dialog
    // asks for one and holds the keyboard; the cashier cancels it to sell on.
    void cancelPrinters()
    {
        // It opens after checkout ends: until then the only "Cancel" is the pay bar's.
        QVERIFY(waitUntil([&] { return openDialog<Printers>(); }, "openDialog<Printers>()"));
        ACT(click(tr("cancel"), QAccessible::Button));
        QVERIFY2(waitUntil([&] { return !openDialog<DialogFrame>(); },
                           "!openDialog<DialogFrame>()"), qPrintable(openDialogs()));
    }
};

// The paying tests' common frame: the terminal simulator open for the whole
// run, a fresh selling window for each test on a till of its own (a fresh
// data folder: the card option off until a test turns it on in the settings).
// (A test's file includes "moc_paying_session.cpp".)
class PayingTest : public QObject
{
    Q_OBJECT
protected:
    std::unique_ptr<PayingSession> s;
    PayingTerminal terminal;

private Q_SLOTS:
    void initTestCase() { QVERIFY(terminal.open()); }
    void init()
    {
        s = std::make_unique<PayingSession>();
        terminal.use();
    }
    void cleanup() { s.reset(); }
};
