#include <QBuffer>
#include <QColorSpace>
#include <QPainter>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/repository/local_store.h"
#include "printing/esc_pos_generator.h"
#include "printing/esc_printer_service.h"
#include "core/helpers/invoice/a4_invoice.h"
#include "core/helpers/invoice/convert_image_to_pdf.h"
#include "core/helpers/invoice/display_paid.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/mini_invoice_generator.h"
#include "core/helpers/invoice/print_thread.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/receipt_fonts.h"
#include "core/helpers/invoice/receipt_section_text.h"
#include "core/helpers/invoice_list_rows.h"
#include "core/model/credit_invoice.h"
#include "core/model/init/invoice_settings.h"
#include "core/model/init/offer.h"
#include "printed_codes.h"
#include "receipt_samples.h"
#include "store_fixture.h"
#include "test_support.h"

namespace {

bool darkInColumns(const QImage &source, int from, int to)
{
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = from; x < to; ++x)
            if (line[x] < 128)
                return true;
    }
    return false;
}

QList<bool> switches(std::initializer_list<InvoiceSettings::Switch> on)
{
    QList<bool> out(InvoiceSettings::SwitchCount, false);
    for (auto s : on)
        out[s] = true;
    return out;
}

} // namespace

class TestReceipt : public QObject, StoreFixture
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        useFreshDataDir(dir.path());
        QVERIFY(store.init(dir.filePath(QStringLiteral("store.sqlite"))));
        QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/bin/zbarimg")), "zbarimg (zbar-tools) is needed to read codes back");
    }
    void cleanupTestCase() { store.close(); }

    // The QR on the receipt, read back by zbarimg, carries the posted sale's
    // own total and VAT, on every paper width; the receipt is exactly the
    // paper's dot width.
    void qrCarriesPostedTotals_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("width");
        QTest::newRow("58 mm") << int(PrinterPaper::mm58) << 384;
        QTest::newRow("72 mm") << int(PrinterPaper::mm72) << 512;
        QTest::newRow("80 mm") << int(PrinterPaper::mm80) << 576;
    }
    void qrCarriesPostedTotals()
    {
        QFETCH(int, paper);
        QFETCH(int, width);
        const Invoice sale = receipt_samples::sale();
        const QImage receipt = InvoiceHelper::generateInvoiceImage(
            sale, PrinterPaper(paper), switches({InvoiceSettings::ShowBarcodeSimple, InvoiceSettings::ShowUnit, InvoiceSettings::ShowSimpleSubTotal}),
            receipt_samples::data());
        QCOMPARE(receipt.width(), width);
        const QString shots = qEnvironmentVariable("ZORVI_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            receipt.save(QDir(shots).filePath(QStringLiteral("receipt_%1mm.png").arg(width == 384 ? 58 : width == 512 ? 72 : 80)));

        const QStringList codes = decodeCodes(receipt, dir.path());
        const auto qr = std::find_if(codes.begin(), codes.end(), [](const QString &c) { return !c.startsWith(QLatin1String("INV")); });
        QVERIFY2(qr != codes.end(), qPrintable(codes.join(QLatin1Char('|'))));
        const QMap<int, QByteArray> tlv = readTlv(qr->toLatin1());
        QCOMPARE(QString::fromUtf8(tlv.value(1)), QStringLiteral("متجر زورفي"));
        QCOMPARE(tlv.value(2), QByteArray("310123456700003"));
        QCOMPARE(tlv.value(3), QByteArray("2026-12-14T10:30:00"));
        QCOMPARE(tlv.value(4), QByteArray("103.50"));
        QCOMPARE(tlv.value(5), QByteArray("13.50"));
        QVERIFY2(codes.contains(QStringLiteral("INV-1042")), qPrintable(codes.join(QLatin1Char('|')))); // the Code 128
    }

    // What the receipt prints, read back line by line, is the posted sale:
    // its sums, each tax entry, the big total line (the total, not the sub
    // total), every method that paid, and for a credit sale the part paid.
    void printedFiguresAreThePostedOnes()
    {
        QList<std::pair<QString, QString>> printed;
        const auto value = [&printed](const QString &label) {
            for (const auto &[l, v] : std::as_const(printed))
                if (l.contains(label))
                    return v;
            return QStringLiteral("(not printed)");
        };
        Invoice sale = receipt_samples::sale();
        InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, {}, receipt_samples::data(), &printed);
        QCOMPARE(value(QStringLiteral("Sub Total")), QStringLiteral("SAR 100.00"));
        QCOMPARE(value(QStringLiteral("Discount")), QStringLiteral("SAR 10.00"));
        QCOMPARE(value(QStringLiteral("VAT 15%")), QStringLiteral("SAR 13.50"));
        QCOMPARE(value(QStringLiteral("Total (VAT Includes)")), QStringLiteral("SAR 103.50"));
        QCOMPARE(value(QStringLiteral("Pay Method")), QStringLiteral("نقدي + فيزا"));
        QCOMPARE(value(QStringLiteral("Payed")), QStringLiteral("(not printed)"));

        // 40.00 of 103.50 left on the customer's account: 63.50 paid.
        sale.wantedAmount = Money::of(40.0);
        sale.payments = QList<Payments>{sale.payments->first()};
        printed.clear();
        InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm58, {}, receipt_samples::data(), &printed);
        QCOMPARE(value(QStringLiteral("Payed")), QStringLiteral("SAR 63.5"));
        QCOMPARE(value(QStringLiteral("Wanted")), QStringLiteral("SAR 40.0"));
        QCOMPARE(value(QStringLiteral("Pay Method")), QStringLiteral("نقدي"));
    }

    // Each sale line lists its net before discounts (price and line sub
    // total), so the lines add up to the printed sub total; and a reprint,
    // from the till's record of the sale or from the back office's row of
    // it (which carries no selling prices), prints the very same receipt.
    // Carts priced by the cart's own rules: a coffee at 8.00 (15 % VAT in
    // it) under the store's 10 % offer, the customer-discount sample, an
    // invoice discount, a line whose options raise it to 9.20, a weighed
    // line of 0.75 kg at 12.00 a kilo.
    void linesAddUpAndReprintsMatchTheOriginal_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<double>>("counts");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("total");
        QTest::newRow("offer") << QList<double>{8.0} << QList<double>{1} << "offer" << QStringList{"1 | 6.96 | 6.96"}
                               << "SAR 6.96" << "SAR 7.20";
        QTest::newRow("customer discount") << QList<double>{34.5, 46} << QList<double>{2, 1} << "customer"
                                           << QStringList{"2 | 30.00 | 60.00", "1 | 40.00 | 40.00"} << "SAR 100.00" << "SAR 103.50";
        QTest::newRow("invoice discount") << QList<double>{34.5, 46} << QList<double>{2, 1} << "invoice 15.00"
                                          << QStringList{"2 | 30.00 | 60.00", "1 | 40.00 | 40.00"} << "SAR 100.00" << "SAR 100.00";
        QTest::newRow("options") << QList<double>{9.2} << QList<double>{1} << "options" << QStringList{"1 | 8.00 | 8.00"}
                                 << "SAR 8.00" << "SAR 9.20";
        QTest::newRow("weighed") << QList<double>{12} << QList<double>{0.75} << "none" << QStringList{"0.75 | 10.44 | 7.83"}
                                 << "SAR 7.83" << "SAR 9.00";
    }
    void linesAddUpAndReprintsMatchTheOriginal()
    {
        QFETCH(QList<double>, prices);
        QFETCH(QList<double>, counts);
        QFETCH(QString, rule);
        QFETCH(QStringList, rows);
        QFETCH(QString, subTotal);
        QFETCH(QString, total);
        QList<Product> lines;
        for (qsizetype i = 0; i < prices.size(); ++i) {
            Product p = receipt_samples::product(i + 1, QStringLiteral("صنف %1").arg(i + 1), QStringLiteral("Item %1").arg(i + 1),
                                                 prices[i], {});
            if (rule == QLatin1String("options")) { // an 8.00 coffee with a 1.20 option chosen
                p.oPrice = 8.0;
                p.customPrice = prices[i];
            }
            lines << p;
        }
        CartPricing rules;
        rules.customer.id = 5;
        double invoiceDiscount = 0;
        if (rule == QLatin1String("offer"))
            rules.offers << Offer::fromJson(Json::parse(
                R"({"store_id": 7, "attribute": {"products": ["1"], "cats": []}, "discount": 10.0, "discount_type": "rate"})"));
        else if (rule == QLatin1String("customer"))
            rules.customer.discount = JsonNumber(10.0);
        else if (rule.startsWith(QLatin1String("invoice")))
            invoiceDiscount = rule.section(QLatin1Char(' '), 1).toDouble();
        Invoice sale = receipt_samples::sale();
        applyLines(sale, lines, rules.price(lines, counts, Money::of(invoiceDiscount)), rules.customer.customPrice);

        const QList<bool> settings = switches({InvoiceSettings::ShowSimpleSubTotal});
        QList<std::pair<QString, QString>> printed;
        const QImage original = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, settings, receipt_samples::data(), &printed);
        QStringList printedRows;
        QString printedSub, printedTotal;
        qint64 sum = 0;
        for (const auto &[label, value] : std::as_const(printed)) {
            if (label.startsWith(QStringLiteral("صنف"))) {
                printedRows << value;
                sum += std::llround(value.section(QStringLiteral(" | "), 2).toDouble() * 100);
            } else if (label.contains(QLatin1String("Sub Total"))) {
                printedSub = value;
            } else if (label.contains(QLatin1String("Total (VAT Includes)"))) {
                printedTotal = value;
            }
        }
        QCOMPARE(printedRows, rows);
        QCOMPARE(printedSub, subTotal);
        QCOMPARE(printedTotal, total);
        QCOMPARE(QStringLiteral("SAR %1").arg(QString::number(double(sum) / 100, 'f', 2)), printedSub);

        // The till's record, as its lists keep it, and the back office's row
        // of the same sale: lines with their names, catalogue price and count.
        const Json record = sale.toJson(QStringLiteral("ar"));
        const Invoice kept = Invoice::fromJson(record);
        Json row = record;
        for (Json &line : row["products"])
            line = Json{{"id", line["id"]}, {"ar_name", line["ar_name"]}, {"en_name", line["en_name"]},
                        {"price", line["price"]}, {"count", line["count"]}};
        row["full_total"] = record["total"];
        row["taxes_type"] = Json::array();
        const CreditInvoice listed = CreditInvoice::fromJson(row);
        for (const Invoice &again : {kept, reprintOf(listed, {Invoice(), kept})}) {
            QList<std::pair<QString, QString>> reprinted;
            const QImage image = InvoiceHelper::generateInvoiceImage(again, PrinterPaper::mm80, settings, receipt_samples::data(), &reprinted);
            QCOMPARE(reprinted, printed);
            QVERIFY(image == original);
        }
    }

    // The QR's time is ISO 8601 local time whatever form the sale's date
    // has; its VAT is the VAT entries alone, not the excise beside them.
    void qrTimeAndVat_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("as checkout writes it") << "2026-12-14 10:30:00.000" << "2026-12-14T10:30:00";
        QTest::newRow("with microseconds") << "2026-12-14 10:30:00.000123" << "2026-12-14T10:30:00";
        QTest::newRow("ISO already") << "2026-12-14T10:30:00" << "2026-12-14T10:30:00";
        QTest::newRow("no fraction") << "2026-12-14 09:05:07" << "2026-12-14T09:05:07";
        const QDateTime utc(QDate(2026, 12, 14), QTime(7, 30), Qt::UTC);
        QTest::newRow("with a zone") << "2026-12-14T07:30:00Z" << utc.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss");
        // Riyadh's time of the same moment: turned into the till's local time
        // (this test also runs with TZ=Asia/Riyadh, where it stays as it is).
        QTest::newRow("with an offset") << "2026-12-14T10:30:00+03:00"
                                        << utc.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss");
        QTest::newRow("with an offset and a fraction") << "2026-12-14 10:30:00.250+03:00"
                                                       << utc.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss");
    }
    void qrTimeAndVat()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        Invoice sale = receipt_samples::sale();
        sale.invoiceDate = date;
        QList<Product> lines = *sale.products;
        lines[0].taxNum2 = 2;
        sale.products = lines;
        Tax excise;
        excise.taxNum = 2;
        excise.name = QStringLiteral("Excise");
        excise.rate = 100;
        excise.tax = Money::of(5.02);
        sale.taxesType.append(excise);
        sale.tax = Money::of(18.52);
        sale.total = Money::of(108.52);
        const QMap<int, QByteArray> tlv = readTlv(InvoiceHelper::zatcaQr(sale, receipt_samples::data().init->store, QDateTime()).toLatin1());
        QCOMPARE(QString::fromLatin1(tlv.value(3)), time);
        QCOMPARE(tlv.value(4), QByteArray("108.52"));
        QCOMPARE(tlv.value(5), QByteArray("13.50"));
    }

    // The product table's "المجموع" heading fits its column on the
    // narrowest paper: the word is never broken.
    void headingWordsAreWhole()
    {
        QFont font = ReceiptFonts::font(20, QFont::Bold);
        const qreal column = (384 - 2 * ReceiptBuilder::sidePadding) / 6.0 - 2;
        const QFont fitted = ReceiptBuilder::fitting(font, QStringLiteral("Sub Total\nالمجموع"), column);
        QVERIFY(QFontMetricsF(fitted).horizontalAdvance(QStringLiteral("المجموع")) <= column);
        QVERIFY(QFontMetricsF(fitted).horizontalAdvance(QStringLiteral("Total")) <= column);
    }

    // The back office's QR text, when the sale carries one, is the code's content.
    void serverQrTextIsPrintedAsIs()
    {
        Invoice sale = receipt_samples::sale();
        sale.zatcaQR = QStringLiteral("AQVab3J2aQ==");
        const QImage receipt = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, {}, receipt_samples::data());
        QVERIFY(decodeCodes(receipt, dir.path()).contains(QStringLiteral("AQVab3J2aQ==")));
    }

    void tlvFields()
    {
        const QByteArray qr = QByteArray::fromBase64(InvoiceHelper::generateQrCode(QStringLiteral("t"), QStringLiteral("1.00"),
                                                                                   QStringLiteral("abc"), QStringLiteral("0.15"),
                                                                                   QStringLiteral("3"))
                                                         .toLatin1());
        QVERIFY(qr.startsWith(QByteArray("\x01\x03" "abc\x02\x01" "3\x03\x01t\x04\x04" "1.00\x05\x04" "0.15")));
        // 255 bytes fit the length byte; a longer Arabic name is cut on a character boundary.
        const QMap<int, QByteArray> exact = readTlv(InvoiceHelper::generateQrCode({}, {}, QString(255, QLatin1Char('a')), {}, {}).toLatin1());
        QCOMPARE(exact.value(1).size(), 255);
        const QByteArray cut = readTlv(InvoiceHelper::generateQrCode({}, {}, QString(200, QChar(0x0645)), {}, {}).toLatin1()).value(1);
        QCOMPARE(cut.size(), 254);
        QCOMPARE(QString::fromUtf8(cut), QString(127, QChar(0x0645)));
    }

    // A name far wider than the paper wraps inside the margins: nothing is cut.
    void longTextsWrapInsideMargins()
    {
        Invoice sale = receipt_samples::sale();
        QList<Product> products = *sale.products;
        products[0].arName = QStringLiteral("قهوة عربية مع الهيل والزعفران والقرفة والزنجبيل وماء الورد المقطر من الطائف");
        products[0].enName = QStringLiteral("ArabicCoffeeWithCardamomSaffronCinnamonGingerAndDistilledTaifRoseWater");
        sale.products = products;
        sale.employeeNote = QString(300, QLatin1Char('W'));
        for (PrinterPaper paper : {PrinterPaper::mm58, PrinterPaper::mm80}) {
            const QImage receipt = InvoiceHelper::generateInvoiceImage(sale, paper, switches({InvoiceSettings::ShowUnit,
                                                                                              InvoiceSettings::ShowSimpleSubTotal}),
                                                                       receipt_samples::data());
            QVERIFY(!darkInColumns(receipt, 0, ReceiptBuilder::sidePadding - 2));
            QVERIFY(!darkInColumns(receipt, receipt.width() - ReceiptBuilder::sidePadding + 2, receipt.width()));
        }
    }

    void blocks()
    {
        ReceiptBuilder b(PrinterPaper::mm80);
        b.addSpacer(2);
        const QImage one = b.image();
        QCOMPARE(one.size(), QSize(576, 2 * ReceiptBuilder::topPadding + 3 + 4 + 3));
        // The rule is one dot thick, in the middle of its band.
        int darkRows = 0;
        for (int y = 0; y < one.height(); ++y)
            darkRows += qGray(one.pixel(100, y)) < 128;
        QCOMPARE(darkRows, 1);
        // A receipt much taller than any window is drawn whole.
        ReceiptBuilder tall(PrinterPaper::mm58);
        for (int i = 0; i < 400; ++i)
            tall.addText(QStringLiteral("سطر %1").arg(i));
        QVERIFY(tall.image().height() > 400 * 20);
    }

    // Kitchen tickets: one per category in the order met; a product of two
    // categories is on both; two products of one category share a ticket.
    void ticketGroups()
    {
        const QList<PrintersCubit::TicketGroup> groups = PrintersCubit::ticketGroups(*receipt_samples::sale().products);
        QCOMPARE(groups.size(), 2);
        QVERIFY(groups[0].category.id == 7);
        QCOMPARE(groups[0].products.size(), 2);
        QVERIFY(groups[1].category.id == 9);
        QCOMPARE(groups[1].products.size(), 1);
        QVERIFY(groups[1].products[0].id == 2);
        const QByteArray ticket = MiniInvoiceGenerator::generateMiniInvoice(groups[0].category, receipt_samples::sale(),
                                                                            PrinterPaper::mm80, groups[0].products,
                                                                            switches({InvoiceSettings::ShowEnglish}),
                                                                            receipt_samples::data());
        const QImage image = QImage::fromData(ticket, "PNG");
        QCOMPARE(image.width(), 576);
        QCOMPARE(MiniInvoiceGenerator::checkEnglish(QStringLiteral("Customer / "), QStringLiteral("عميل"), false), QStringLiteral("عميل"));
        QCOMPARE(InvoiceHelper::shortestWithFraction(2), QStringLiteral("2.0"));
        const QString shots = qEnvironmentVariable("ZORVI_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QStringLiteral("kitchen_ticket.png")));
    }

    // The stamp is two thirds of the receipt's width, centred both ways.
    void paidStamp()
    {
        QImage white(576, 900, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QImage image = displayPaid(white, 1);
        QCOMPARE(image.size(), white.size());
        QVERIFY(!darkInColumns(image, 0, 95));
        QVERIFY(darkInColumns(image, 96, 110));
        QVERIFY(!darkInColumns(image, 481, 576));
        QCOMPARE(displayPaid(white, std::nullopt), ReceiptBuilder::greyImage(white));
        QVERIFY_THROWS_EXCEPTION(ReceiptError, displayPaid(white, 42));
    }

    // A printout handed on as a drawn image prints the same dots as the
    // same printout through its grey PNG, whatever the picture holds: the
    // fast grey copy is Qt's own conversion, opaque pixels are read without
    // alpha, and the paid stamp lands alike.
    void drawnAndPngRoutesPrintTheSame_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("printable"); // a grey PNG keeps no colour space but sRGB
        QImage receipt = InvoiceHelper::generateInvoiceImage(receipt_samples::sale(), PrinterPaper::mm80,
                                                             switches({InvoiceSettings::ShowEnglish}), receipt_samples::data());
        QTest::newRow("drawn receipt") << receipt << true;
        QImage colour(500, 300, QImage::Format_RGB32); // scaled to the paper on the way
        colour.fill(Qt::white);
        QPainter painter(&colour);
        for (int x = 0; x < 500; ++x)
            painter.fillRect(QRect(x, 40, 1, 120), QColor::fromHsv(x * 359 / 499, 255, 40 + x % 216));
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 180, 500, 60), Qt::AlignCenter, QStringLiteral("شعار المتجر Store logo"));
        painter.end();
        QTest::newRow("colour picture") << colour << true;
        QImage clear(576, 120, QImage::Format_ARGB32);
        clear.fill(qRgba(0, 0, 0, 0));
        for (int x = 0; x < 576; ++x)
            for (int y = 20; y < 100; ++y)
                clear.setPixel(x, y, qRgba(x % 256, x % 256, x % 256, (y * 3) % 256));
        QTest::newRow("transparent grey") << clear << true;
        QImage tagged = receipt.copy(0, 0, 576, 400);
        tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QTest::newRow("other colour space") << tagged << false;
        QTest::newRow("premultiplied") << receipt.copy(0, 0, 576, 300).convertToFormat(QImage::Format_ARGB32_Premultiplied) << true;
    }
    void drawnAndPngRoutesPrintTheSame()
    {
        QFETCH(QImage, image);
        QFETCH(bool, printable);
        const QImage grey = ReceiptBuilder::greyImage(image);
        QCOMPARE(grey, image.convertToFormat(QImage::Format_Grayscale8));
        QCOMPARE(grey.colorSpace(), image.convertToFormat(QImage::Format_Grayscale8).colorSpace());
        if (!printable)
            return;
        const QByteArray png = ReceiptBuilder::greyPng(image);
        QCOMPARE(ESCPrinterService(grey).bytes(PrinterPaper::mm80), ESCPrinterService(png).bytes(PrinterPaper::mm80));
        QCOMPARE(EscPosGenerator::rasterRows(image), EscPosGenerator::rasterRows(image.convertToFormat(QImage::Format_ARGB32)));
        QCOMPARE(displayPaid(image, 1), displayPaid(QImage::fromData(png, "PNG"), 1));
        QCOMPARE(displayPaid(image, std::nullopt), grey);
    }

    // The print job's receipt bytes are what the printout's PNG route gives,
    // stamp, coloured logo and drawer pulse included.
    void receiptBytesMatchThePngRoute()
    {
        QVERIFY(store.saveData(QStringLiteral("open_drawer"), true));
        QImage logo(120, 60, QImage::Format_RGB32);
        logo.fill(QColor(200, 40, 90));
        QByteArray logoPng;
        QBuffer buffer(&logoPng);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(logo.save(&buffer, "PNG"));
        ReceiptData data = receipt_samples::data();
        data.logoBase64 = QString::fromLatin1(logoPng.toBase64());
        const Invoice sale = receipt_samples::sale();
        for (const QList<bool> &settings : {switches({InvoiceSettings::ShowLogo, InvoiceSettings::ShowSeal}), switches({})}) {
            QImage drawn = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, settings, data);
            if (settings[InvoiceSettings::ShowSeal])
                drawn = displayPaid(drawn, sale.paymentStatus);
            const QByteArray png = ReceiptBuilder::greyPng(drawn);
            const QByteArray expected = ESCPrinterService(png).bytes(PrinterPaper::mm80, true);
            QCOMPARE(PrintersCubit::receiptBytes(sale, PrinterPaper::mm80, settings, data, PrintersCubit::opensDrawer(store, sale)),
                     expected);
        }
        store.removeData(QStringLiteral("open_drawer"));
    }

    // The print thread draws into memory it keeps for the next receipt: what
    // it draws is what this thread draws, and a receipt still held when the
    // next is drawn is left as it was (the next one gets memory of its own).
    void printThreadKeepsNoHeldReceiptsMemory()
    {
        const ReceiptData data = receipt_samples::data();
        const QList<bool> settings = switches({InvoiceSettings::ShowSeal});
        Invoice longer = receipt_samples::sale();
        longer.products = *longer.products + *longer.products + *longer.products;
        const Invoice shorter = receipt_samples::sale();
        // Waited for with events, never taken over by this thread.
        const auto taken = [](auto future) {
            [&] { QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 60000)); }();
            return future.takeResult();
        };
        const auto onPrintThread = [&](const Invoice &sale) {
            return taken(PrintThread::run([&] {
                const QImage drawn = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80, settings, data);
                return std::pair{drawn, ReceiptBuilder::greyImage(drawn)};
            }));
        };
        for (int round = 0; round < 2; ++round) { // the second on kept memory
            const auto [held, heldGrey] = onPrintThread(longer);
            const QImage heldBefore = held.copy();
            const QImage heldGreyBefore = heldGrey.copy();
            const auto [next, nextGrey] = onPrintThread(shorter);
            QCOMPARE(held, heldBefore);
            QCOMPARE(heldGrey, heldGreyBefore);
            QCOMPARE(held, InvoiceHelper::generateInvoiceImage(longer, PrinterPaper::mm80, settings, data));
            QCOMPARE(next, InvoiceHelper::generateInvoiceImage(shorter, PrinterPaper::mm80, settings, data));
            QCOMPARE(nextGrey, ReceiptBuilder::greyImage(next));
            QCOMPARE(taken(PrintThread::run(
                         [&] { return PrintersCubit::receiptBytes(longer, PrinterPaper::mm80, settings, data, false); })),
                     PrintersCubit::receiptBytes(longer, PrinterPaper::mm80, settings, data, false));
        }
    }

    void pdfPlacement()
    {
        const QRectF tall = receiptPlacementOnA4(QSize(576, 1500));
        QVERIFY(qAbs(tall.width() - 264.4) < 0.1);
        QVERIFY(qAbs(tall.height() - 688.5) < 0.1);
        QVERIFY(qAbs(tall.center().x() - 595.2756 / 2) < 0.01);
        const QRectF wide = receiptPlacementOnA4(QSize(576, 400));
        QVERIFY(qAbs(wide.width() - 481.89) < 0.01);
        QVERIFY(qAbs(wide.height() - 481.89 * 400 / 576) < 0.01);
    }

    // Each PDF gets its own private folder; a name from a record cannot leave it.
    void pdfFilesArePrivate()
    {
        const QByteArray png = ReceiptBuilder::greyPng(
            InvoiceHelper::generateInvoiceImage(receipt_samples::sale(), PrinterPaper::mm80, {}, receipt_samples::data()));
        const QString first = convertImageToPdf(png, QStringLiteral("../../etc/INV-1.pdf"));
        const QString second = convertImageToPdf(png, QStringLiteral("../../etc/INV-1.pdf"));
        QVERIFY(first != second);
        for (const QString &path : {first, second}) {
            const QFileInfo file(path);
            QVERIFY(file.exists());
            QCOMPARE(file.dir().dirName().left(10), QStringLiteral("zorvi-pdf-"));
            QCOMPARE(QFileInfo(file.dir().path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
            QVERIFY(file.fileName().endsWith(QLatin1String("INV-1.pdf")));
            QVERIFY(!file.fileName().contains(QLatin1Char('/')));
        }
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {first});
        info.waitForFinished(30000);
        QVERIFY(info.readAllStandardOutput().contains("pts (A4)"));
        QVERIFY(QDir(QFileInfo(first).path()).removeRecursively());
        QVERIFY(QDir(QFileInfo(second).path()).removeRecursively());
        QVERIFY_THROWS_EXCEPTION(ReceiptError, convertImageToPdf("not a picture"));
    }

    // The A4 page: products last first numbered from the top, the posted
    // totals, payment kinds by method id, and outside text as text.
    void a4Invoice()
    {
        Invoice sale = receipt_samples::sale();
        QList<Product> products = *sale.products;
        products[1].enName = QStringLiteral("<b>Date</b> cake");
        sale.products = products;
        QCOMPARE(A4Invoice::payments(sale), QStringLiteral("cash, visa"));
        const QString html = A4Invoice::html(sale, receipt_samples::data());
        QVERIFY(html.indexOf(QStringLiteral("كعكة التمر")) < html.indexOf(QStringLiteral("قهوة عربية")));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Date&lt;/b&gt; cake")));
        const QString path = A4Invoice::pdf(sale, receipt_samples::data());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        text.waitForFinished(30000);
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Total Amount With VAT")) && out.contains(QStringLiteral("103.50")), qPrintable(out));
        QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
        const QString shots = qEnvironmentVariable("ZORVI_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            A4Invoice::image(receipt_samples::sale(), receipt_samples::data()).save(QDir(shots).filePath(QStringLiteral("a4_invoice.png")));
    }

    // The A4 page prints at a normal size in black, whatever the screens'
    // theme: it was 2.6 pt pale grey (the dark theme's text colour).
    void a4TextsAreReadableOnPaper()
    {
        const QPalette before = QGuiApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Text, QColor(0xd0, 0xd0, 0xd0));
        dark.setColor(QPalette::WindowText, QColor(0xd0, 0xd0, 0xd0));
        QGuiApplication::setPalette(dark);
        const QString path = A4Invoice::pdf(receipt_samples::sale(), receipt_samples::data());
        QGuiApplication::setPalette(before);

        // Each word's box on the page, in points.
        QProcess boxes;
        boxes.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QVERIFY(boxes.waitForFinished(30000));
        const QString listing = QString::fromUtf8(boxes.readAllStandardOutput());
        static const QRegularExpression word(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        QHash<QString, QRectF> found;
        for (const QRegularExpressionMatch &m : word.globalMatch(listing))
            found.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
        for (const QString &text : {QStringLiteral("Amount"), QStringLiteral("VAT")}) {
            QVERIFY2(found.contains(text), qPrintable(listing.left(2000)));
            const QRectF box = found.value(text);
            QVERIFY2(box.height() >= 9, qPrintable(QStringLiteral("%1 is %2 pt high").arg(text).arg(box.height())));

            // Its darkest dot, drawn at 150 dpi.
            const qreal dpi = 150;
            const QString prefix = dir.filePath(QStringLiteral("word"));
            QProcess draw;
            draw.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                        QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                        QStringLiteral("-x"), QString::number(int(box.x() * dpi / 72)), QStringLiteral("-y"),
                        QString::number(int(box.y() * dpi / 72)), QStringLiteral("-W"), QString::number(int(box.width() * dpi / 72)),
                        QStringLiteral("-H"), QString::number(int(box.height() * dpi / 72)), path, prefix});
            QVERIFY(draw.waitForFinished(30000));
            const QImage ink(prefix + QStringLiteral(".png"));
            QVERIFY(!ink.isNull());
            int darkest = 255;
            for (int y = 0; y < ink.height(); ++y)
                for (int x = 0; x < ink.width(); ++x)
                    darkest = std::min(darkest, qGray(ink.pixel(x, y)));
            QVERIFY2(darkest < 80, qPrintable(QStringLiteral("%1 is drawn no darker than %2").arg(text).arg(darkest)));
        }
        QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
    }

    // The back office's "qr" on the A4 page is a QR's content; only a small
    // square PNG is taken as a ready picture. A picture of another kind, or a
    // large one, is never decoded: the text becomes the QR, or the page goes
    // without one when no symbol holds it.
    void a4QrTakesOnlyASmallPng()
    {
        Invoice sale = receipt_samples::sale();
        auto qrOf = [&](const QString &text) {
            sale.zatcaQR = text;
            return A4Invoice::qrCode(sale, receipt_samples::data());
        };
        // The QR text itself.
        const QImage fromText = qrOf(QStringLiteral("AQVab3J2aQ=="));
        QCOMPARE(decodeCodes(fromText, dir.path()), QStringList{QStringLiteral("AQVab3J2aQ==")});
        // A ready PNG of a QR, as the back office sends it.
        const QImage ready = InvoiceHelper::getQRImage(QStringLiteral("from the back office"), 240);
        const QImage taken = qrOf(QString::fromLatin1(pngBytes(ready).toBase64()));
        QCOMPARE(taken.size(), QSize(240, 240));
        QCOMPARE(decodeCodes(taken, dir.path()), QStringList{QStringLiteral("from the back office")});
        // A large picture of another kind, and a PNG over the bounds.
        auto encoded = [](const QImage &image, const char *format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return QString::fromLatin1(bytes.toBase64());
        };
        QImage large(1500, 1500, QImage::Format_RGB32);
        large.fill(Qt::black);
        for (const QString &text : {encoded(large, "BMP"), encoded(large, "JPG"), encoded(large, "PNG"),
                                    encoded(large.copy(0, 0, 300, 900), "PNG")}) {
            const QImage shown = qrOf(text);
            // Never the picture: a QR is square and drawn 300 (or more, for a long text) wide.
            QVERIFY2(shown.isNull() || (shown.width() == shown.height() && shown.width() != 1500),
                     qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
        }
        // The page itself still renders with the text as its QR.
        sale.zatcaQR = encoded(large, "BMP");
        QVERIFY(!A4Invoice::image(sale, receipt_samples::data(), 600).isNull());
    }

    void htmlTextIsEscaped()
    {
        ReceiptSectionText page;
        page.addLeftRightText(QStringLiteral("<img src=x onerror=alert(1)>"), QStringLiteral("a&b"));
        page.addImage(QStringLiteral("\"><script>"));
        const QString html = page.content();
        QVERIFY(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));
        QVERIFY(html.contains(QStringLiteral("a&amp;b")));
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(!html.contains(QStringLiteral("<img")));
    }
};

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
