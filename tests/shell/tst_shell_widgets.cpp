/*
 * Drives the text, button, picture and spinner widgets with real show, mouse, key and hover events
 * and reads back what they display. init() sets a window of twice the design size, so expected
 * pixels are the unit numbers doubled, and installs a small English locale file; the widgets are
 * built after that. Tests that need layout or visibility pass the widget through shown(), while
 * the others query a widget on the stack that was never shown. The picture test talks to a back
 * office fixture through the shared NetworkImageCache and empties its memory to control where a
 * picture comes from.
 */
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "shell_fixture.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/network_image_cache.h"

using namespace size_literals;

namespace {
// A code point from Unicode's private use area, which has no standard glyph. Text holding it needs
// a font made for it, which riyalFont() checks.
const QChar kRiyal(0xE900);

// Shows a widget alone in an offscreen window and lays it out.
template <typename W>
W *shown(W *widget, QSize size = {})
{
    // A default QSize is -1 x -1 and so not valid; the widget then keeps the size it chose itself.
    if (size.isValid())
        widget->resize(size);
    widget->show();
    // Lets the pending show, resize and layout events run; sizes and positions read before that
    // may be out of date.
    QCoreApplication::processEvents();
    // Hands back the same pointer so that a call can wrap `new`. The widget has no parent, so the
    // caller has to delete it.
    return widget;
}
} // namespace

class TestShellWidgets : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    // Belongs to the test object and not to a single test, so the file in it is written anew by
    // each init().
    QTemporaryDir localeDir;

    // English texts plus an entry whose translation carries the riyal sign.
    void useTestTexts()
    {
        QFile file(localeDir.filePath("en.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The sign is inserted through %1, which keeps the source in plain characters; toUtf8()
        // below encodes it as JSON expects.
        const QString json = QStringLiteral("{\"tryAgain\": \"Try again\", \"cancel\": \"Cancel\", \"price_sign\": \"10 %1\"}");
        file.write(json.arg(kRiyal).toUtf8());
        // Closing flushes the text to disk; loadFile() opens the file by name and could otherwise
        // find it incomplete.
        file.close();
        auto texts = std::make_shared<AppLocalizations>("en");
        QVERIFY(texts->loadFile(file.fileName()));
        AppLocalizations::setCurrent(texts);
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        // Twice the design size: every unit is worth two pixels.
        ScreenUtil::setWindowSize({760 * 2, 416.812 * 2});
        // Called after the fixture is built, so that nothing its constructor sets can replace
        // these texts.
        useTestTexts();
    }
    void cleanup() { fx.reset(); }

    void displayedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("translation");
        // A QVariant column tells "no suffix" (invalid) from "empty suffix" (a valid empty
        // string); the two give different results.
        QTest::addColumn<QVariant>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("literal") << "abc" << "" << QVariant() << "abc";
        QTest::newRow("empty key shows text") << "abc" << "" << QVariant() << "abc";
        QTest::newRow("key wins") << "abc" << "tryAgain" << QVariant() << "Try again";
        // The key stands in for a missing entry, so the empty text is not used once a key is
        // given.
        QTest::newRow("missing key as written") << "" << "no_such_key" << QVariant() << "no_such_key";
        QTest::newRow("nothing") << "" << "" << QVariant() << "";
        // The suffix is itself a key. It is translated and set between two spaces: "12" + " " +
        // "Cancel" + " ".
        QTest::newRow("suffix after text") << "12" << "" << QVariant("cancel") << "12 Cancel ";
        // An empty suffix still brings both of its spaces, hence "12" followed by two.
        QTest::newRow("empty suffix") << "12" << "" << QVariant("") << "12  ";
    }
    void displayedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, translation);
        QFETCH(QVariant, suffix);
        QFETCH(QString, expected);
        AppTextOptions options{.text = text, .translation = translation};
        // An invalid value leaves the option unset; converting it would turn "no suffix" into an
        // empty one.
        if (suffix.isValid())
            options.suffixTranslation = suffix.toString();
        AppText widget(options);
        QCOMPARE(widget.displayedText(), expected);
    }

    void riyalFont_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("riyal");
        QTest::newRow("price text") << QStringLiteral("125.50 ") + kRiyal << "" << "" << true;
        QTest::newRow("key holds sign") << "" << QStringLiteral("total ") + kRiyal << "" << true;
        // The translation "10" plus the sign does contain it, but the font is picked from the text
        // and key as given, before translation.
        QTest::newRow("only the translation holds it") << "" << "price_sign" << "" << false;
        // The suffix has no say in the choice of font either, even when it is nothing but the
        // sign.
        QTest::newRow("only the suffix key holds it") << "12" << "" << QString(kRiyal) << false;
        QTest::newRow("plain") << "12.00" << "" << "" << false;
    }
    void riyalFont()
    {
        QFETCH(QString, text);
        QFETCH(QString, translation);
        QFETCH(QString, suffix);
        QFETCH(bool, riyal);
        AppTextOptions options{.text = text, .translation = translation};
        if (!suffix.isEmpty())
            options.suffixTranslation = suffix;
        AppText widget(options);
        // value(0) returns an empty string for an empty family list, where indexing would fail.
        // With the Riyal font first, RB has to follow as the fallback family.
        QCOMPARE(widget.textFont().families().value(0) == QLatin1String("Riyal"), riyal);
        // The whole string is drawn in that one font.
        if (riyal)
            QCOMPARE(widget.textFont().families().value(1), QStringLiteral("RB"));
        else
            QCOMPARE(widget.textFont().families().value(0), QStringLiteral("RB"));
    }

    void textStyleRules()
    {
        // Defaults: 12 font units, w400, the theme's primaryColorDark.
        AppText plain(AppTextOptions{.text = "x"});
        // 12 font units at 2 px each.
        QCOMPARE(plain.textFont().pixelSize(), 24);
        QCOMPARE(plain.textColor(), darkTheme().primaryColorDark);
        // A bold style without a weight is drawn at w400.
        AppText bold(AppTextOptions{.text = "x", .style = AppTextStyles::bold_24()});
        QCOMPARE(bold.textFont().weight(), QFont::Normal);
        // Line height: 1.3 height units for several lines; the style's own for one.
        AppText two(AppTextOptions{.text = "x", .size = Length(10), .maxLines = 2});
        QVERIFY(two.lineHeightPx().has_value());
        // The height is a factor on the font size. As 1.3 height units it scales with the window
        // to 2.6, and 2.6 * 10 px gives 26 px.
        QCOMPARE(*two.lineHeightPx(), 1.3 * 2 * 10);
        AppText one(AppTextOptions{.text = "x", .size = Length(10)});
        // No value means that the text keeps the line height of its own style.
        QVERIFY(!one.lineHeightPx().has_value());
        AppText given(AppTextOptions{.text = "x", .size = Length(10), .height = Length(1.5)});
        // A height given without a unit is not scaled: 1.5 * 10 px = 15 px.
        QCOMPARE(*given.lineHeightPx(), 15.0);
    }

    void ellipsisNeverWraps()
    {
        const QString longText = QStringLiteral("A very long caption that cannot fit in a narrow box at all");
        auto *single = shown(new AppText(AppTextOptions{.text = longText}), QSize(120, 40));
        QStringList lines = single->visibleLines();
        QCOMPARE(lines.size(), 1);
        // U+2026 is the single ellipsis character, not three full stops.
        QVERIFY(lines[0].endsWith(QChar(0x2026)));
        QVERIFY(lines[0].size() < longText.size());
        delete single;

        // Lines break only at line breaks; beyond maxLines the last shown line ends in an ellipsis.
        auto *several = shown(new AppText(AppTextOptions{.text = "one\ntwo\nthree", .maxLines = 2}), QSize(400, 200));
        lines = several->visibleLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("one"));
        // "two" easily fits into 400 px, so its ellipsis stands for the dropped third line and not
        // for missing width.
        QCOMPARE(lines[1], QStringLiteral("two") + QChar(0x2026));
        delete several;
    }

    void disabledButtonStillTaps()
    {
        int taps = 0;
        auto *button = shown(new AppButton(AppColors::green(),
                                           AppButtonOptions{.translation = "tryAgain",
                                                            .width = Length(160),
                                                            .height = Length(40),
                                                            .enabled = false,
                                                            .onTap = [&] { ++taps; }}));
        QColor grey = AppColors::grey();
        grey.setAlpha(128);
        // Disabled is a matter of looks: both colours turn to half-transparent grey, while the
        // taps below still count.
        QCOMPARE(button->buttonColor(), grey);
        QCOMPARE(button->backgroundColor(), grey);
        QTest::mouseClick(button->box(), Qt::LeftButton, {}, button->box()->rect().center());
        QCOMPARE(taps, 1);
        // A tap on the caption reaches the button too.
        QTest::mouseClick(button->caption(), Qt::LeftButton, {}, button->caption()->rect().center());
        // Two and not three: a click on the caption reaches the button exactly once, not once for
        // the caption and again for the box around it.
        QCOMPARE(taps, 2);
        // Restores the button's own colour, which the grey look had covered but not replaced.
        button->setEnabledLook(true);
        QCOMPARE(button->buttonColor(), AppColors::green());
        delete button;
    }

    void loadingButtonShowsOnlyTheSpinner()
    {
        int taps = 0;
        auto *button = shown(new AppButton(AppColors::green(),
                                           AppButtonOptions{.translation = "tryAgain",
                                                            .width = Length(300),
                                                            .height = Length(80),
                                                            .isLoading = true,
                                                            .onTap = [&] { ++taps; }}));
        // The box stays hidden rather than deleted while loading, and setLoading(false) below
        // brings it back at its full size.
        QVERIFY(!button->box()->isVisible());
        QVERIFY(button->spinner()->isVisible());
        // 30 width units whatever the button's own size (2 px per unit here).
        QCOMPARE(button->spinner()->size(), 30.0);
        QCOMPARE(button->spinner()->sizeHint(), QSize(60, 60));
        // Mouse, Space key and a direct tap() are the three ways in tried here; each one has to be
        // ignored while loading, or a second press could start the same action twice.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTest::keyClick(button, Qt::Key_Space);
        button->tap();
        QCOMPARE(taps, 0);
        button->setLoading(false);
        QVERIFY(button->box()->isVisible());
        QVERIFY(!button->spinner()->isVisible());
        QCOMPARE(button->box()->size(), QSize(300, 80));
        button->tap();
        QCOMPARE(taps, 1);
        delete button;
    }

    void loadingKeepsTheSizeItsOwnerGave()
    {
        // An entry form's Save button is a fifth of the window wide; a save
        // (loading, then done) left it at its caption's width.
        auto *button = shown(new AppButton(AppColors::green(), AppButtonOptions{.translation = "save", .height = Length(40)}));
        button->setFixedWidth(250);
        // Polls while events run, since the layout may settle the width after the call returns.
        QTRY_COMPARE(button->width(), 250);
        button->setLoading(true);
        button->setLoading(false);
        // A fixed width is nothing more than equal minimum and maximum widths. Both are checked,
        // because a loading change that rewrote either one would lose the owner's 250 px.
        QCOMPARE(button->minimumWidth(), 250);
        QCOMPARE(button->maximumWidth(), 250);
        QTRY_COMPARE(button->width(), 250);
        delete button;
    }

    void hoverChangesBackgroundNotBorder()
    {
        auto *button = shown(new AppButton(AppColors::primaryColorLight(),
                                           AppButtonOptions{.translation = "cancel",
                                                            .hoveringColor = AppColors::yellow(),
                                                            .hoveringTextColor = AppColors::red()}));
        // The pointer may rest over the new window: start outside it.
        QEvent away(QEvent::Leave);
        // sendEvent() delivers at once, so the colours can be checked on the next line without
        // running the event loop.
        QCoreApplication::sendEvent(button->box(), &away);
        // The default caption colour is pure white, not AppColors::white(), which is 0xFFF6F3F3.
        QCOMPARE(button->captionColor(), QColor::fromRgba(0xFFFFFFFF));
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(button->box(), &enter);
        QVERIFY(button->isHovering());
        QCOMPARE(button->backgroundColor(), AppColors::yellow());
        // buttonColor() keeps the button's own colour during the hover; the hover colour shows up
        // in backgroundColor() alone.
        QCOMPARE(button->buttonColor(), AppColors::primaryColorLight());
        QCOMPARE(button->caption()->textColor(), AppColors::red());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button->box(), &leave);
        QCOMPARE(button->backgroundColor(), AppColors::primaryColorLight());
        QCOMPARE(button->caption()->textColor(), QColor::fromRgba(0xFFFFFFFF));
        delete button;
    }

    void leftAlignedCaptionInset()
    {
        QPixmap icon(8, 8);
        icon.fill(Qt::red);
        for (bool withIcon : {true, false}) {
            // Centring is off because a centred caption would be placed by the free width and not
            // by the inset measured here.
            AppButtonOptions options{.translation = "cancel", .centerText = false, .width = Length(300), .height = Length(40)};
            if (withIcon)
                options.preIcon = QIcon(icon);
            auto *button = shown(new AppButton(AppColors::green(), options));
            // 15 or 7 width units at 2 px per unit, from the left edge.
            QCOMPARE(button->caption()->geometry().left(), withIcon ? 30 : 14);
            delete button;
        }
    }

    void placeholderAndAssets()
    {
        int taps = 0;
        // Neither address nor asset: the placeholder alone, tappable, 5 width units of padding.
        auto *placeholder = shown(new AppImage(AppImageOptions{.width = 40, .onTap = [&] { ++taps; }}));
        QCOMPARE(placeholder->shown(), AppImage::Shown::Placeholder);
        // A bare 40 counts as width units here, so the widget is 80 px wide.
        QCOMPARE(placeholder->width(), 80);
        const QRectF picture = placeholder->pictureRect();
        // The padding of 5 units is 10 px on each side, so the picture lies between 10 and 70.
        // Half a pixel is allowed for rounding.
        QVERIFY(picture.left() >= 10 - 0.5 && picture.right() <= 70 + 0.5);
        QTest::mouseClick(placeholder, Qt::LeftButton, {}, placeholder->rect().center());
        QCOMPARE(taps, 1);
        delete placeholder;

        QVERIFY(AppImage::isVectorPath("assets/icons/arrow_down.svg"));
        QVERIFY(!AppImage::isVectorPath("assets/images/pay.png"));
        // Without a dot, "svg" is a file name and not an extension.
        QVERIFY(!AppImage::isVectorPath("svg"));

        // An asset keeps its aspect ratio at its width; with a height it fills both.
        QTemporaryDir dir;
        QFile svg(dir.filePath("wide.svg"));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><rect width='100' height='50'/></svg>");
        svg.close();
        AppImage wide(AppImageOptions{.imagePath = svg.fileName(), .width = 40});
        QVERIFY(wide.showsVector());
        // The drawing is 100 x 50, so at 80 px wide it becomes 80 * 50 / 100 = 40 px high.
        QCOMPARE(wide.size(), QSize(80, 40));
        AppImage boxed(AppImageOptions{.imagePath = svg.fileName(), .width = 40, .height = 20});
        // Here the 40 px come from the given height, 20 units at 2 px, and not from the drawing's
        // proportions.
        QCOMPARE(boxed.size(), QSize(80, 40));
        QImage raster(40, 10, QImage::Format_ARGB32);
        raster.fill(Qt::blue);
        QVERIFY(raster.save(dir.filePath("flat.png")));
        AppImage flat(AppImageOptions{.imagePath = dir.filePath("flat.png"), .width = 40});
        QVERIFY(!flat.showsVector());
        QCOMPARE(flat.shown(), AppImage::Shown::Asset);
        // A 40 x 10 picture at 80 px wide is 80 * 10 / 40 = 20 px high.
        QCOMPARE(flat.size(), QSize(80, 20));
    }

    void networkPictures()
    {
        BackOfficeFixture bo;
        // Set once the fixture is up and before the first request. The cache is a single instance
        // for the process, so pictures kept in memory by earlier use are dropped as well.
        NetworkImageCache::instance().setTrust(TrustAnchor::fromSettings());
        NetworkImageCache::instance().clearMemory();
        const QString address = bo.url("/storage/images/product.png");

        // Without a height a network picture is square; loading first, then the picture.
        auto *picture = new AppImage(AppImageOptions{.image = address, .width = 40});
        // No event has been processed since the constructor, so the answer can't have been handled
        // yet and the loading box is certain.
        QCOMPARE(picture->shown(), AppImage::Shown::Loading);
        QCOMPARE(picture->size(), QSize(80, 80));
        QTRY_COMPARE_WITH_TIMEOUT(picture->shown(), AppImage::Shown::Network, 10000);
        // The size is the same as during loading, so a layout around the picture does not jump
        // when it arrives.
        QCOMPARE(picture->size(), QSize(80, 80));
        delete picture;
        AppImage withHeight(AppImageOptions{.image = address, .width = 40, .height = 20});
        QCOMPARE(withHeight.size(), QSize(80, 40));

        // Once fetched it comes from the disk cache, not the back office.
        NetworkImageCache::instance().clearMemory();
        AppImage again(AppImageOptions{.image = address, .width = 40});
        QTRY_COMPARE_WITH_TIMEOUT(again.shown(), AppImage::Shown::Network, 10000);
        // One request serves the three widgets built for this address, including the one made
        // after the memory was cleared.
        QCOMPARE(bo->requestsTo("/storage/images/product.png").size(), 1);
        QVERIFY(QDir(NetworkImageCache::instance().cacheDirectory()).exists());

        // A refused picture, an unreachable host, plain http and an empty
        // address: the loading box, then the placeholder.
        for (const QString &bad : {bo.url("/storage/images/missing.png"), QStringLiteral("https://127.0.0.1:1/a.png"),
                                   QStringLiteral("http://127.0.0.1/a.png"), QString("")}) {
            AppImage failing(AppImageOptions{.image = bad, .width = 40});
            // Even the empty address starts with the loading box. It counts as an address that
            // fails, unlike an address not given at all, which shows the placeholder at once.
            QCOMPARE(failing.shown(), AppImage::Shown::Loading);
            QTRY_COMPARE_WITH_TIMEOUT(failing.shown(), AppImage::Shown::Placeholder, 10000);
        }
        // Neither of the /a.png addresses led to a request at the back office.
        QCOMPARE(bo->requestsTo("/a.png").size(), 0);
    }

    void spinnerSize()
    {
        // The size is in width units, so 30 asks for 60 px in this window.
        AppLoading spinner(30);
        QCOMPARE(spinner.sizeHint(), QSize(60, 60));
        QCOMPARE(AppLoading::cycleMs, 2400);
    }
};

QTEST_MAIN(TestShellWidgets)
#include "tst_shell_widgets.moc"
