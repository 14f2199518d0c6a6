/*
 * Checks the customer display from the message text up to the finished screen. The first tests
 * turn a CustomerPOVModel into JSON and back and feed the reader broken input. The next group
 * starts the real program through MultiWindowService, writes to it line by line and judges it by
 * its replies and by whether it is still running. The last group builds the CustomerPOV screen
 * inside the test process and hands it the same framed lines through handleLine(). Process tests
 * depend on initTestCase() having set the program path, and cleanup() closes the current window
 * after each test.
 */
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

#include "core/model/customer_pov_model.h"
#include "core/utils/multi_window_service.h"
#include "test_support.h"
#include "ui/widgets/network_image_cache.h"
#include "ui/screens/auth/login/image_slider.h"
#include "ui/screens/home/customer_pov.h"
#include "ui/screens/home/customer_pov/customer_lines_model.h"
#include "ui/screens/home/customer_pov/selected_products_list.h"
#include <QListView>

namespace {
// The fixed price of 12.5 gives the totals expected on the screen: 25.00 for a count of 2 and
// 18.75 for 1.5.
Product line(qint64 id, const QString &en, const QString &ar, double count)
{
    Product p;
    p.id = id;
    p.enName = en;
    p.arName = ar;
    p.oPrice = 12.5;
    p.count = count;
    return p;
}

// The sample message shared by most tests. The second name holds quotes and a line break on
// purpose, because both need escaping to survive a protocol that sends one message per line.
CustomerPOVModel cart()
{
    CustomerPOVModel m;
    // The order is total, subtotal, discount, count, tax. The amounts agree with each other, 52.17
    // + 7.83 - 2.50 = 57.50, and the count 3.50 is the sum of the two lines, 2 + 1.5.
    m.total = Total{QStringLiteral("57.50"), QStringLiteral("52.17"), QStringLiteral("2.50"), QStringLiteral("3.50"),
                    QStringLiteral("7.83")};
    m.products = {line(1, QStringLiteral("Latte"), QStringLiteral("لاتيه"), 2),
                  line(2, QStringLiteral("Croissant \"butter\"\nwarm"), QStringLiteral("كرواسون"), 1.5)};
    m.sliderImages = Slider{{QStringLiteral("https://a/1.png")}, {}};
    return m;
}

// Whatever the future ended with: its reply, or "failed".
QString outcome(QFuture<QString> future)
{
    // Turning an exception into a text lets a test compare expected failures with QCOMPARE like
    // any reply, and carry on with the next message afterwards.
    try {
        return await(future, 60000);
    } catch (const std::exception &) {
        return QStringLiteral("failed");
    }
}
} // namespace

// A cart message whose first line carries a value nested `depth` deep.
QString deepCart(int depth)
{
    // The brackets are balanced, so the text is well-formed JSON and only its depth can be
    // objected to: deepCart(2) carries "cost":[[]].
    return QStringLiteral(R"({"total":{},"products":[{"id":1,"cost":)") + QString(depth, QLatin1Char('['))
           + QString(depth, QLatin1Char(']')) + QStringLiteral("}]}");
}

class TestCustomerDisplay : public QObject
{
    Q_OBJECT

    CustomerWindow *openDisplay()
    {
        // The window is looked up only after the start has completed, so the pointer belongs to
        // the display just opened.
        await(MultiWindowService::createWindow(), 60000);
        CustomerWindow *window = MultiWindowService::customerWindow();
        // Reports failure as a null pointer because QVERIFY returns without a value and cannot be
        // used in a function that has a result. Callers check the pointer themselves.
        return window && window->isRunning() ? window : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString exe = qEnvironmentVariable("ZORVI_POS_EXE");
        // When this fails, Qt Test runs none of the test functions, so they need not check the
        // path again.
        QVERIFY2(QFileInfo(exe).isExecutable(), "ZORVI_POS_EXE must name the program");
        MultiWindowService::setProgram(exe);
        // Meant for the display processes started later. This process chose its own platform when
        // the application object was created, before this function ran.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    void cleanup()
    {
        // Runs after failed tests too, so a display does not outlive the test that opened it. Only
        // the current window is reached here; a test that opens two closes the older one itself.
        if (CustomerWindow *w = MultiWindowService::customerWindow())
            w->close();
    }

    // --- the message ---

    void messageRoundTrip()
    {
        const CustomerPOVModel sent = cart();
        const CustomerPOVModel read = CustomerPOVModel::fromJsonText(sent.toJsonText());
        QCOMPARE(read.total, sent.total);
        QCOMPARE(read.sliderImages, sent.sliderImages);
        QCOMPARE(read.products.size(), 2);
        // The name with quotes and a line break must come back unchanged.
        QCOMPARE(read.products[1].enName, sent.products[1].enName);
        QVERIFY(read.products[1].count == 1.5);
        // The catalogue reader fills a line's selling price from "price";
        // from then on the text is stable.
        QCOMPARE(CustomerPOVModel::fromJsonText(read.toJsonText()).toJsonText(), read.toJsonText());

        // An opening message: no totals, no lines, no slides.
        const Json blank = CustomerPOVModel{}.toJson();
        // Compares the exact text, which fixes the key names, their order and the way absence is
        // written: null for each total and for the slides, but an empty list for the products.
        QCOMPARE(QString::fromStdString(blank.dump()),
                 QStringLiteral(R"({"total":{"total":null,"sub_total":null,"discount":null,"count":null,"tax":null},)"
                                R"("products":[],"slider_images":null})"));
        const CustomerPOVModel back = CustomerPOVModel::fromJson(blank);
        QCOMPARE(back.total, Total{});
        QVERIFY(back.products.isEmpty());
        QVERIFY(!back.sliderImages);
        // The total object is required but may be empty, while a missing product list reads as no
        // lines. The rows of the next test rely on the first half of that rule.
        QVERIFY(CustomerPOVModel::fromJsonText(R"({"total":{}})").products.isEmpty());
    }

    // Each row spoils one thing, so a row that stops failing points at the check that was lost.
    void unreadableMessagesFail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << R"({"total":)";
        QTest::newRow("not an object") << R"([{"total":{}}])";
        QTest::newRow("no total") << R"({"products":[]})";
        QTest::newRow("total null") << R"({"total":null})";
        QTest::newRow("total a text") << R"({"total":"57.50"})";
        // Totals travel as ready-formatted texts, so a bare number is refused even though its
        // value is readable.
        QTest::newRow("total field a number") << R"({"total":{"total":57.5}})";
        QTest::newRow("products an object") << R"({"total":{},"products":{}})";
        QTest::newRow("product a number") << R"({"total":{},"products":[1]})";
        QTest::newRow("product field of the wrong kind") << R"({"total":{},"products":[{"id":"x"}]})";
        QTest::newRow("slides a list") << R"({"total":{},"slider_images":[]})";
        QTest::newRow("nested deeper than 64") << deepCart(100000);
        // 62 brackets plus the three levels around them make 65, the smallest depth above the
        // limit of 64.
        QTest::newRow("65 levels") << deepCart(62); // with the message, its list and the line
    }
    void unreadableMessagesFail()
    {
        QFETCH(QString, text);
        // Every kind of damage must surface as the same exception type, including JSON syntax
        // errors, so callers have a single one to handle.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, CustomerPOVModel::fromJsonText(text));
    }

    void oneMessageIsOneLine()
    {
        // The line breaks added here become part of the argument string and are escaped when the
        // frame is written. The only raw newline left is the one that ends the message, which is
        // how the reader tells messages apart.
        const QByteArray frame =
            CustomerWindow::frame(MultiWindowService::productsMethod, cart().toJsonText() + "\r\n\n");
        QCOMPARE(frame.count('\n'), 1);
        QVERIFY(frame.endsWith('\n'));
        const Json j = Json::parse(frame.toStdString());
        QVERIFY(j["method"] == "products");
        // The argument arrives exactly as given, trailing line breaks included; framing must not
        // trim it.
        QVERIFY(j["arguments"].get<std::string>().ends_with("\r\n\n"));
    }

    // --- the real display process ---

    void displayAnswersEachMessage()
    {
        // The first argument is what starts the program in its display role.
        QCOMPARE(MultiWindowService::windowArguments().value(0), QStringLiteral("multi_window"));
        CustomerWindow *window = openDisplay();
        QVERIFY(window);
        QVERIFY(MultiWindowService::hasDisplayWindow());
        // A model without totals, lines or slides is still a valid message and gets the normal
        // reply.
        QCOMPARE(outcome(MultiWindowService::emitModel(CustomerPOVModel{})), MultiWindowService::successReply);
        QCOMPARE(outcome(MultiWindowService::emitModel(cart())), MultiWindowService::successReply);
        // A message the display cannot read: the sender's call fails, the display goes on.
        QCOMPARE(outcome(MultiWindowService::emitText(R"({"total":null})")), QStringLiteral("failed"));
        QCOMPARE(outcome(MultiWindowService::emitModel(cart())), MultiWindowService::successReply);
        // Nesting deep enough to overflow any reader's stack: refused, the display lives on.
        QCOMPARE(outcome(MultiWindowService::emitText(deepCart(100000))), QStringLiteral("failed"));
        QCOMPARE(outcome(MultiWindowService::emitModel(cart())), MultiWindowService::successReply);
        QVERIFY(window->isRunning());
    }

    void displayDropsForeignLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("unknown method") << QByteArray("{\"method\":\"shutdown\",\"arguments\":\"{\\\"total\\\":{}}\"}\n");
        // Method names are compared with their case, so "Products" is an unknown method.
        QTest::newRow("method of another case") << QByteArray(R"({"method":"Products","arguments":"{}"})" "\n");
        QTest::newRow("not JSON") << QByteArray("result success\n");
        QTest::newRow("not an object") << QByteArray("[\"products\",\"{}\"]\n");
        QTest::newRow("argument not a text") << QByteArray(R"({"method":"products","arguments":{"total":{}}})" "\n");
        QTest::newRow("no argument") << QByteArray(R"({"method":"products"})" "\n");
        // The length is given because the data contains a zero byte, where a plain string
        // constructor would stop: ff fe 00 01, the brace and the newline make 6.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01{\n", 6);
        // Here the depth sits in the envelope, beside a harmless argument, so the limit has to
        // hold for the outer message as well as for the cart inside it.
        QTest::newRow("nested deeper than 64") << QByteArray(R"({"method":"products","arguments":"{}","x":)")
                                                      + QByteArray(100000, '[') + QByteArray(100000, ']') + "}\n";
    }
    void displayDropsForeignLines()
    {
        QFETCH(QByteArray, line);
        CustomerWindow *window = openDisplay();
        QVERIFY(window);
        QSignalSpy replies(window, &CustomerWindow::replyReceived);
        // Bypasses the framing, so each row brings its own newline. Without it the next real
        // message would be joined to the foreign line and lost with it.
        QVERIFY(window->writeRaw(line));
        // The next real message gets the only answer: the foreign line got none.
        QCOMPARE(outcome(MultiWindowService::emitModel(cart())), MultiWindowService::successReply);
        // Gives a late second reply time to arrive before the count; without the wait an unwanted
        // answer could go unnoticed.
        QTest::qWait(200);
        QCOMPARE(replies.size(), 1);
        QVERIFY(window->isRunning());
    }

    void messagesGoToTheNewestWindow()
    {
        CustomerWindow *first = openDisplay();
        QVERIFY(first);
        QSignalSpy firstReplies(first, &CustomerWindow::replyReceived);
        CustomerWindow *second = openDisplay();
        QVERIFY(second && second != first);
        QVERIFY(first->isRunning()); // the earlier window stays open
        // Both spies are in place before sending, so a message delivered to the wrong window would
        // be counted there.
        QSignalSpy secondReplies(second, &CustomerWindow::replyReceived);
        QCOMPARE(outcome(MultiWindowService::emitModel(cart())), MultiWindowService::successReply);
        QCOMPARE(secondReplies.size(), 1);
        QCOMPARE(firstReplies.size(), 0);
        // The service now hands out only the second window, so cleanup() would not reach this one.
        first->close();
    }

    void closedDisplayMakesSendingANoOp_data()
    {
        QTest::addColumn<bool>("waitForTheEnd");
        QTest::newRow("after it ended") << true;
        QTest::newRow("while it is ending") << false;
    }
    void closedDisplayMakesSendingANoOp()
    {
        QFETCH(bool, waitForTheEnd);
        CustomerWindow *window = openDisplay();
        QVERIFY(window);
        QCOMPARE(outcome(MultiWindowService::emitModel(cart())), MultiWindowService::successReply);
        // Ends the process from outside, without close(), so the service has to find out about it
        // by itself.
        QVERIFY(killChild(window->processId()));
        if (waitForTheEnd) {
            // The end is noticed only when the event loop runs, which QTRY_VERIFY keeps going
            // while it waits.
            QTRY_VERIFY(!window->isRunning());
            QVERIFY(!MultiWindowService::hasDisplayWindow());
            QFuture<QString> sent = MultiWindowService::emitModel(cart());
            QVERIFY(sent.isFinished()); // nothing was written, nothing waited for
            // An empty reply means nothing was sent, which sets it apart from both the success
            // reply and a failed call.
            QCOMPARE(sent.result(), QString());
        } else {
            // Written into a pipe whose reader is gone: the call fails, this process lives.
            const QString result = outcome(MultiWindowService::emitModel(cart()));
            // Both results are allowed because of a race: the call fails if it still wrote to the
            // dying process, and returns empty if the end had been noticed first.
            QVERIFY2(result == QStringLiteral("failed") || result.isEmpty(), qPrintable(result));
            QTRY_VERIFY(!window->isRunning());
        }
    }

    void displayEndsWithItsInput()
    {
        CustomerWindow *window = openDisplay();
        QVERIFY(window);
        QSignalSpy ended(window, &CustomerWindow::finished);
        window->close(); // closes its input first; it quits on its own
        // No waiting here: close() must return only after the process has ended, with the signal
        // emitted exactly once.
        QCOMPARE(ended.size(), 1);
        QVERIFY(!window->isRunning());
    }

    // --- the screen ---

    void languageFromThePlatform_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        // The region is ignored and only Arabic is singled out; other locales, "C" among them,
        // fall back to English.
        QTest::newRow("Arabic") << "ar_EG" << "ar";
        QTest::newRow("English") << "en_US" << "en";
        QTest::newRow("other") << "fr_FR" << "en";
        QTest::newRow("C") << "C" << "en";
    }
    void languageFromThePlatform()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QCOMPARE(CustomerPOV::languageFor(locale), language);
    }

    void screenShowsTheLastMessage()
    {
        BackOfficeFixture office; // serves the slide pictures
        // The display trusts the back office's certificate, as its process does.
        NetworkImageCache::instance().setTrust(TrustAnchor::fromSettings());
        CustomerPOV screen;
        screen.resize(MultiWindowService::windowWidth, MultiWindowService::windowHeight);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // The screen takes its language from the machine running the test, so the expected texts
        // are chosen to match and the test passes in either language.
        const bool english = screen.language() == QLatin1String("en");
        const QString items = english ? QStringLiteral("Items") : QStringLiteral("قطعة");
        const QString sar = english ? QStringLiteral(" SAR") : QStringLiteral(" ر.س");
        // Before the first message: the empty cart, zero totals, the slider's own pictures.
        QVERIFY(screen.lineTexts().isEmpty());
        QVERIFY(screen.lines()->showsEmptyPicture());
        QCOMPARE(screen.totalText(QStringLiteral("total")), QStringLiteral("0.00") + sar);
        QCOMPARE(screen.totalText(QStringLiteral("count")), QStringLiteral("0 ") + items);
        QCOMPARE(screen.lines()->headerTexts(),
                 english ? QStringList({"Product", "Price", "Quantity", "Total"})
                         : QStringList({"المنتج", "السعر", "الكمية", "الإجمالي"}));
        QCOMPARE(screen.slider()->pageCount(), 7);

        // A message reaches the screen the way the main window sends it.
        CustomerPOVModel model = cart();
        // One Arabic picture and two English ones, so the page count alone tells which language's
        // list the slider took.
        model.sliderImages = Slider{{office.url("/storage/images/ar1.png")},
                                    {office.url("/storage/images/en1.png"), office.url("/storage/images/en2.png")}};
        const QByteArray line = CustomerWindow::frame(MultiWindowService::productsMethod, model.toJsonText());
        const auto show = [&screen](const QString &text) { screen.showMessage(text); };
        // Follows the display's own route from line to reply without a second process. The newline
        // is trimmed because handleLine() takes the line without its ending.
        QCOMPARE(MultiWindowService::handleLine(line.trimmed(), show), MultiWindowService::successReply);
        // Each text is name, unit price, count and total. A whole count is shown without decimals
        // and a fractional one with two; 12.50 times 1.50 gives 18.75.
        QCOMPARE(screen.lineTexts(),
                 (QStringList{(english ? "Latte" : "لاتيه") + QStringLiteral(" | 12.50 | 2 | 25.00"),
                              (english ? "Croissant \"butter\"\nwarm" : "كرواسون") +
                                  QStringLiteral(" | 12.50 | 1.50 | 18.75")}));
        QVERIFY(!screen.lines()->showsEmptyPicture());
        QCOMPARE(screen.lines()->view()->model()->rowCount(), 2);
        QCOMPARE(screen.totalText(QStringLiteral("total")), QStringLiteral("57.50") + sar);
        QCOMPARE(screen.totalText(QStringLiteral("subTotal")), QStringLiteral("52.17") + sar);
        QCOMPARE(screen.totalText(QStringLiteral("discount")), QStringLiteral("2.50") + sar);
        QCOMPARE(screen.totalText(QStringLiteral("tax")), QStringLiteral("7.83") + sar);
        QCOMPARE(screen.totalText(QStringLiteral("count")), QStringLiteral("3.50 ") + items);
        QCOMPARE(screen.slider()->autoPlay()->interval(), 4000);
        QCOMPARE(screen.slider()->pageCount(), english ? 2 : 1);
        // The pictures of the screen's language have arrived from the back office.
        const QStringList pictures = english ? QStringList{QStringLiteral("/storage/images/en1.png"), QStringLiteral("/storage/images/en2.png")}
                                             : QStringList{QStringLiteral("/storage/images/ar1.png")};
        // Pictures load asynchronously, so each is awaited in the cache instead of being checked
        // once.
        for (const QString &path : pictures)
            QTRY_VERIFY_WITH_TIMEOUT(!NetworkImageCache::instance().cached(QUrl(office.url(path))).isNull(), 10000);

        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        // Screenshots are saved only when the variable names a directory; normal runs write
        // nothing.
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            QVERIFY(screen.grab().save(QString::fromLocal8Bit(dir) + "/customer-pov-" + screen.language() + ".png"));
        }

        // Another method, or a message that cannot be read, leaves the screen as it was.
        const QByteArray foreign = CustomerWindow::frame(QStringLiteral("clear"), CustomerPOVModel{}.toJsonText());
        // A foreign method yields no reply at all, while an unreadable message under the right
        // method yields the error reply. The sender is waiting for an answer only in the second
        // case.
        QCOMPARE(MultiWindowService::handleLine(foreign.trimmed(), show), std::nullopt);
        QCOMPARE(MultiWindowService::handleLine(
                     CustomerWindow::frame(MultiWindowService::productsMethod, R"({"total":{"total":1}})").trimmed(), show),
                 MultiWindowService::errorReply);
        QCOMPARE(screen.lineTexts().size(), 2);
        QCOMPARE(screen.totalText(QStringLiteral("total")), QStringLiteral("57.50") + sar);

        // An opening message empties the cart and brings the slider's own pictures back.
        screen.showMessage(CustomerPOVModel{}.toJsonText());
        QVERIFY(screen.lineTexts().isEmpty());
        QVERIFY(screen.lines()->showsEmptyPicture());
        QCOMPARE(screen.totalText(QStringLiteral("total")), QStringLiteral("0.00") + sar);
        // An absent slide list brings back the 7 built-in pages instead of keeping the pictures of
        // the previous message.
        QCOMPARE(screen.slider()->pageCount(), 7);
    }

    void linePricing_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("texts"); // price | count | total
        QTest::newRow("base price") << R"({"id":1,"price":12.5,"count":2})" << "12.50 | 2 | 25.00";
        // The entry under "price" in the price list replaces the plain price, so 10 is used and
        // not 12.5; the "vip" entry plays no part.
        QTest::newRow("price list entry wins") << R"({"id":1,"price":12.5,"prices":{"price":10,"vip":8},"count":1})"
                                               << "10.00 | 1 | 10.00";
        // The customer sees net prices: 115 / 1.15 = 100.00 per unit, times 3 is 300.00.
        QTest::newRow("tax included is taken out") << R"({"id":1,"price":115,"tax_type":true,"tax_rate":15,"count":3})"
                                                   << "100.00 | 3 | 300.00";
        // The price is already net, so 100 times 0.75 gives 75.00 and the 15 percent is not added.
        QTest::newRow("tax on top stays out") << R"({"id":1,"price":100,"tax_type":false,"tax_rate":15,"count":0.75})"
                                              << "100.00 | 0.75 | 75.00";
        // The line's net as the cart prices the line (0.73 less its tax,
        // 0.10), not the unit's 0.8696 times the weight (0.64).
        QTest::newRow("a weighed line is the cart's line") << R"({"id":1,"price":1,"tax_type":true,"tax_rate":15,"count":0.733})"
                                                           << "0.87 | 0.73 | 0.63";
    }
    void linePricing()
    {
        QFETCH(QString, json);
        QFETCH(QString, texts);
        // Lines are read from JSON as the display receives them, so the rows also cover how the
        // tax fields and price lists are parsed.
        const Product line = Product::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(QStringList({CustomerLinesModel::priceText(line), CustomerLinesModel::countText(line),
                              CustomerLinesModel::totalText(line)})
                     .join(" | "),
                 texts);
    }

    void namesFollowTheDisplayLanguage()
    {
        Product both;
        both.enName = QStringLiteral("Tea");
        both.arName = QStringLiteral("شاي");
        QCOMPARE(CustomerLinesModel::nameOf(both, "en"), QStringLiteral("Tea"));
        QCOMPARE(CustomerLinesModel::nameOf(both, "ar"), QStringLiteral("شاي"));
        Product english;
        english.enName = QStringLiteral("Tea");
        // A missing Arabic name falls back to the English one; the placeholder appears only when
        // there is no name at all, in the display's language.
        QCOMPARE(CustomerLinesModel::nameOf(english, "ar"), QStringLiteral("Tea"));
        QCOMPARE(CustomerLinesModel::nameOf(Product{}, "en"), QStringLiteral("No Name Found"));
        QCOMPARE(CustomerLinesModel::nameOf(Product{}, "ar"), QStringLiteral("لا يوجد اسم"));
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestCustomerDisplay)
#include "tst_customer_display.moc"
