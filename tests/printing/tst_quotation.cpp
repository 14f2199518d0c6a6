// The menu order's quotation page and its print: what the A4 page says
// and in which direction, its figures against the cart's line
// computation, the PDF handed over (or the failure told), and the
// dialog's print button on A4 and on thermal paper.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "../repository/repository_fixture.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "printing/capability_profile.h"
#include "core/helpers/invoice/a4_quotation.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/model/init/invoice_settings.h"
#include "core/model/invoice.h"
#include "core/repository/invoice_repository.h"
#include "core/utils/app_localizations.h"
#include "escpos_test_decoder.h"
#include "loopback_printer.h"
#include "ui/helper/file_opener.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_fonts.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/menu_order/menu_order.h"
#include "ui/widgets/app_button.h"
#include "core/session/session.h"

namespace {

// A menu order of three lines for a customer with 10 % off. The back
// office's own figures (999 / 1 / 1000) are deliberately not the lines':
// the page shows what the cart will charge.
//   Tea   115 with 15 % included, x1:  net 100, off 10,  tax 13.50 -> 103.50
//   Cake   20 plus 15 %,          x2.5: net 50,  off 5,   tax 6.75  -> 51.75
//   Water   2 without tax,        x3:  net 6,   off 0.60, tax 0     -> 5.40
Json orderJson()
{
    return Json{
        {"id", 31},
        {"invoice_id", "M-0031"},
        {"invoice_date", "2026-12-14 19:30"},
        {"date", "2026-12-14 19:30"},
        {"coming_from", "menu"},
        {"status", 0},
        {"sub_total", 999},
        {"tax_val", 1},
        {"tax", 1},
        {"total", 1000},
        {"tax_rate", 15},
        {"shipping_price", 0},
        {"shipping_id", 5501},
        {"customer", {{"id", 3}, {"ar_name", "سارة"}, {"en_name", "Sara"}, {"discount", 10}}},
        {"store",
         {{"ar_name", "متجر زورفي"}, {"en_name", "Zorvi Store"}, {"tax_number", "310123456700003"},
          {"commercial_num", "1010101010"}, {"address", "Riyadh"}}},
        {"products",
         Json::array({Json{{"id", 1}, {"ar_name", "شاي"}, {"en_name", "Tea"}, {"price", 115}, {"count", 1}, {"tax_rate", 15}, {"tax_type", true}},
                      Json{{"id", 2}, {"ar_name", "كعكة"}, {"en_name", "<b>Cake</b>"}, {"price", 20}, {"count", 2.5}, {"tax_rate", 15}, {"tax_type", false}},
                      Json{{"id", 3}, {"ar_name", "ماء"}, {"en_name", "Water"}, {"price", 2}, {"count", 3}}})}};
}

Order order(const std::function<void(Json &)> &change = {})
{
    Json j = orderJson();
    if (change)
        change(j);
    return Order::fromJson(j);
}

QString pdfText(const QString &path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

struct Recorder : PrintersFeedback
{
    QStringList pdfs;
    QStringList failures;
    void printFailed(const QString &p, const QString &w, std::function<void()>) override { failures << p + QStringLiteral(": ") + w; }
    void openPdf(const QString &path) override { pdfs << path; }
};

// Takes the files the program hands to the desktop's viewer.
class Viewer : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

// The application's scope above the home screen: the app-wide printing holder.
class Root : public QWidget, public BlocProviderScope
{
public:
    explicit Root(Session &session) : printers(session) {}
    PrintersCubit printers;
    Cubit *provide(const QMetaObject &type) override { return &type == &PrintersCubit::staticMetaObject ? &printers : nullptr; }
};

QFuture<QByteArray> blankHtml(const QString &)
{
    QImage image(576, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    return QtFuture::makeReadyFuture(ReceiptBuilder::greyPng(image));
}

} // namespace

class TestQuotation : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

    void removePdf(const QString &path) { QVERIFY(QDir(QFileInfo(path).path()).removeRecursively()); }

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::load();
        QVERIFY(CapabilityProfile::loadProfiles());
    }
    void init()
    {
        bo.startOnline();
        ScreenUtil::setWindowSize(QSizeF(1100, 600));
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("en")));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    void cleanup() { bo.stop(); }

    // The page's texts, its lines last first, and every figure by the cart's
    // line computation (sub total - discount + tax = total), not the back
    // office's own numbers; the figures of the thermal form are the same.
    void pageSaysTheOrderWithTheCartsFigures()
    {
        const Order o = order();
        const QString html = A4Quotation::html(o, std::nullopt, std::nullopt, ReceiptData());
        for (const char *text : {"Quotation عرض سعر", "Zorvi Store", "متجر زورفي", "310123456700003", "1010101010", "Riyadh",
                                 "Sara", "سارة", "M-0031", "2026-12-14 19:30", "SupTotal", "المجموع الفرعي",
                                 "Total Amount With VAT", "الاجمالي مع ضريبة القيمة المضافة", "توصيل مجاني", "5501 "})
            QVERIFY2(html.contains(QString::fromUtf8(text)), text);
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Cake&lt;/b&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<b>Cake")));
        // Last first: Water is line 1, Tea line 3.
        QVERIFY(html.indexOf(QStringLiteral("Water")) < html.indexOf(QStringLiteral("Cake")));
        QVERIFY(html.indexOf(QStringLiteral("Cake")) < html.indexOf(QStringLiteral("Tea")));

        QTextDocument doc;
        doc.setHtml(html);
        const QString text = doc.toPlainText();
        // Row cells: number, names, price, count, unit, total, rate, tax, total with tax.
        for (const char *row : {"90.00\n1\n\n90.00\n15%\n13.50\n103.50", "18.00\n2.50\n\n45.00\n15%\n2.70\n51.75",
                                "1.80\n3\n\n5.40\n15%\n0.00\n5.40"})
            QVERIFY2(text.contains(QString::fromUtf8(row)), row);
        for (const char *total : {"المجموع الفرعي\n156.00", "الخصم\n15.60", "ضريبة القيمة المضافة (15%)\n20.25\nVAT Amount 15%",
                                  "\n160.65\nTotal Amount With VAT"})
            QVERIFY2(text.contains(QString::fromUtf8(total)), qPrintable(QString::fromUtf8(total) + " in\n" + text));
        for (const char *wrong : {"999.00", "1000.00"})
            QVERIFY(!text.contains(QString::fromUtf8(wrong)));

        const Invoice thermal = o.toInvoice(std::nullopt, std::nullopt);
        QCOMPARE(thermal.subTotal.value_or(Money()).toDouble(), 156.0);
        QCOMPARE(thermal.discount->amount().toDouble(), 15.6);
        QCOMPARE(thermal.tax.value_or(Money()).toDouble(), 20.25);
        QCOMPARE(thermal.total.value_or(Money()).toDouble(), 160.65);
        QCOMPARE(thermal.taxesType.size(), 1);
        QCOMPARE(thermal.taxesType[0].tax.value_or(Money()).toDouble(), 20.25);
        QCOMPARE(thermal.customer->enName, QStringLiteral("Sara")); // named even when the till's list lacks her
    }

    void shippingAndRateLabels_data()
    {
        QTest::addColumn<QString>("shippingPrice");
        QTest::addColumn<QString>("taxRate");
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QString>("vat");
        QTest::newRow("free, 15") << "0" << "15" << "توصيل مجاني" << "VAT Amount 15%";
        QTest::newRow("priced, 5") << "12.5" << "5" << "12.5" << "VAT Amount 5%";
        QTest::newRow("absent: empty, 15") << "null" << "null" << "" << "VAT Amount 15%";
    }
    void shippingAndRateLabels()
    {
        QFETCH(QString, shippingPrice);
        QFETCH(QString, taxRate);
        QFETCH(QString, shipping);
        QFETCH(QString, vat);
        const Order o = order([&](Json &j) {
            j["shipping_price"] = Json::parse(shippingPrice.toStdString());
            j["tax_rate"] = Json::parse(taxRate.toStdString());
        });
        QTextDocument doc;
        doc.setHtml(A4Quotation::html(o, std::nullopt, std::nullopt, ReceiptData()));
        const QString text = doc.toPlainText();
        const QStringList shippingLine = text.split(QLatin1Char('\n')).filter(QStringLiteral("وسيلة الشحن"));
        QCOMPARE(shippingLine, QStringList{(shipping + QStringLiteral(" وسيلة الشحن")).trimmed()});
        QVERIFY(text.contains(vat));
        const QString rate = vat.mid(11); // "15%"
        QVERIFY(text.contains(QStringLiteral("ضريبة القيمة المضافة (") + rate + QLatin1Char(')')));
    }

    // The page stands left to right in either language; inside it every
    // Arabic text runs right to left and its labels stand at the right end.
    void arabicRunsRightToLeftOnALeftToRightPage()
    {
        const Order o = order();
        const QImage english = A4Quotation::image(o, std::nullopt, std::nullopt, ReceiptData(), 900);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("ar")));
        const QImage arabic = A4Quotation::image(o, std::nullopt, std::nullopt, ReceiptData(), 900);
        QCOMPARE(arabic, english);

        QTextDocument doc;
        doc.setHtml(A4Quotation::html(o, std::nullopt, std::nullopt, ReceiptData()));
        int arabicBlocks = 0;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QString t = block.text().trimmed();
            if (t.isEmpty())
                continue;
            const bool startsArabic = t.front().script() == QChar::Script_Arabic;
            if (startsArabic) {
                ++arabicBlocks;
                QCOMPARE(block.textDirection(), Qt::RightToLeft);
            } else if (t.front().isLetter()) {
                QCOMPARE(block.textDirection(), Qt::LeftToRight);
            }
            if (t == QStringLiteral("من") || t.endsWith(QStringLiteral(" من")) || t == QStringLiteral("رقم ضريبة القيمة المضافة"))
                QVERIFY2(block.blockFormat().alignment() & Qt::AlignRight, qPrintable(t));
        }
        QVERIFY(arabicBlocks > 10);

        const QByteArray shots = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(shots));
            const Order shown = order([](Json &j) { j["products"][1]["en_name"] = "Date cake"; });
            QVERIFY(A4Quotation::image(shown, std::nullopt, std::nullopt, ReceiptData(), 1240).save(QString::fromLocal8Bit(shots) + QStringLiteral("/quotation-ar.png")));
            QApplication::setLayoutDirection(Qt::LeftToRight);
            AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("en")));
            QVERIFY(A4Quotation::image(shown, std::nullopt, std::nullopt, ReceiptData(), 1240).save(QString::fromLocal8Bit(shots) + QStringLiteral("/quotation-en.png")));
        }
    }

    // The printing holder writes the PDF under the order's number and hands
    // it over once; a PDF that cannot be written is told as a failed
    // printout and nothing is handed over.
    void pdfHandedOverOrFailureTold()
    {
        PrintersCubit printers(bo.session);
        Recorder feedback;
        printers.setFeedback(&feedback);
        const QString path = await(printers.printQuotation(order(), ReceiptData()));
        QCOMPARE(feedback.pdfs, QStringList{path});
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("M-0031.pdf"));
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
        const QString text = pdfText(path);
        QVERIFY2(text.contains(QStringLiteral("Quotation")) && text.contains(QStringLiteral("160.65")), qPrintable(text));
        removePdf(path);

        // Without a number: "invoice.pdf".
        const QString bare = await(printers.printQuotation(order([](Json &j) { j.erase("invoice_id"); }), ReceiptData()));
        QCOMPARE(QFileInfo(bare).fileName(), QStringLiteral("invoice.pdf"));
        removePdf(bare);
        QVERIFY(feedback.failures.isEmpty());

        // No temporary folder to write in.
        QTemporaryDir scratch;
        QFile notAFolder(QDir(scratch.path()).filePath(QStringLiteral("file")));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", notAFolder.fileName().toLocal8Bit());
        const QString none = await(printers.printQuotation(order(), ReceiptData()));
        if (before.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before);
        QVERIFY(none.isEmpty());
        QCOMPARE(feedback.pdfs.size(), 2);
        QCOMPARE(feedback.failures.size(), 1);
        QVERIFY(feedback.failures[0].startsWith(QStringLiteral("A4: quotation:")));
    }

    // The dialog's print: on A4 paper the quotation PDF goes to the viewer and
    // no printer is asked; on thermal paper the order prints once on the
    // chosen printer as a quotation receipt. Either way the cart the cashier
    // is working on stays as it was.
    void dialogPrintRoutesByPaper_data()
    {
        QTest::addColumn<int>("paper");
        QTest::newRow("A4") << int(PaperSize::a4);
        QTest::newRow("80 mm") << int(PaperSize::mm80);
    }
    void dialogPrintRoutesByPaper()
    {
        QFETCH(int, paper);
        InvoiceRepository repo{bo.session};
        QVERIFY(repo.savePaperSize(PaperSize(paper)));
        QList<bool> switches(InvoiceSettings::SwitchCount, false);
        switches[InvoiceSettings::AutoPrint] = true;
        QVERIFY(repo.saveInvoiceSettings(switches));
        QVERIFY(repo.savePrintCount(1));
        Viewer viewer;
        FileOpener::setOpener([&viewer](const QString &path, std::function<void(bool)> done) {
            viewer.open(QUrl::fromLocalFile(path));
            done(true);
        });

        LoopbackPrinter till;
        Root root(bo.session);
        root.printers.setHtmlRenderer(blankHtml);
        root.printers.setTimeouts(3000, 3000, 3000);
        auto printer = NetWorkPrinter::fromScan(QStringLiteral("127.0.0.1"));
        printer->port = till.port();
        await(root.printers.connect(printer), 30000);
        QVERIFY(root.printers.selectedPrinter());
        till.received.clear();

        auto *scope = new HomeBlocProvider(bo.session, false, &root);
        scope->payCubit(); // the home start, which installs the quotation page
        root.resize(1100, 600);
        scope->resize(1100, 600);
        root.show();
        // The cashier's cart holds another order's lines.
        QFuture<void> closed = MenuOrder::showOrder(bo.session, scope, order([](Json &j) { j["id"] = 77; }));
        MenuOrder *dialog = nullptr;
        QTRY_VERIFY((dialog = root.window()->findChild<MenuOrder *>()));
        dialog->button(QStringLiteral("update_order"))->tap();
        await(closed);
        QTRY_VERIFY(!root.window()->findChild<MenuOrder *>()); // gone, not only closed
        QTRY_COMPARE(scope->invoiceCubit()->selectedProducts().size(), 3);

        closed = MenuOrder::showOrder(bo.session, scope, order());
        QTRY_VERIFY((dialog = root.window()->findChild<MenuOrder *>()));
        dialog->button(QStringLiteral("print"))->tap();
        await(closed);
        if (PaperSize(paper) == PaperSize::a4) {
            QTRY_COMPARE(viewer.opened.size(), 1);
            QCOMPARE(QFileInfo(viewer.opened[0]).fileName(), QStringLiteral("M-0031.pdf"));
            QVERIFY(pdfText(viewer.opened[0]).contains(QStringLiteral("Quotation")));
            removePdf(viewer.opened[0]);
            QTest::qWait(200);
            QVERIFY(till.received.isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(decodeEscPos(till.received).commands.contains(QStringLiteral("cut full")), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!root.printers.isPrinting(), 30000);
            const DecodedPrint print = decodeEscPos(till.received);
            QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
            QCOMPARE(print.rasters.size(), 1);
            QCOMPARE(print.commands.count(QStringLiteral("cut full")), 1);
            QVERIFY(viewer.opened.isEmpty());
        }
        QCOMPARE(scope->invoiceCubit()->selectedProducts().size(), 3);
        FileOpener::setOpener({});
        delete scope;
    }
};

QTEST_MAIN(TestQuotation)
#include "tst_quotation.moc"
