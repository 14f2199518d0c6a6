/*
 * Checks the shell's resources: colour parsing, text styles, corners, window-scaled units, rounded
 * outlines, the two themes, image paths and the locale files. Most tests compare a direct call
 * with a fixed value; the outline test paints into an image and measures the shape, and the locale
 * tests read the app's own files as well as files written to a temporary directory. Two settings
 * are process-wide: the window size in ScreenUtil, which decides how many pixels a unit is worth,
 * and the current texts in AppLocalizations, which LocaleEx::tr() reads. Pixel checks on units
 * therefore follow the call that sets the window size.
 */
#include <QFile>
#include "core/session/session.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <QTest>
#include <memory>

#include "base/app_settings.h"
#include "shell_fixture.h"
#include "core/repository/invoice_repository.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/hex_color.h"

using namespace size_literals;

class TestShellResources : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

    // Reads a locale file as plain JSON, past the loading code of AppLocalizations, so that the
    // key comparison sees the file itself. A file that can't be opened or parsed gives an empty
    // object.
    static QJsonObject localeFile(const QString &code)
    {
        QFile file(AppLocalizations::assetPathFor(code));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() { fx.reset(); }

    void hexColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("argb");
        QTest::newRow("with #") << "#6395F8" << true << 0xFF6395F8u;
        QTest::newRow("without #") << "6395F8" << true << 0xFF6395F8u;
        QTest::newRow("lower case") << "#6395f8" << true << 0xFF6395F8u;
        // Eight digits carry the alpha first: 80 is the alpha and 6395F8 the colour. Six digits
        // get the alpha FF.
        QTest::newRow("own alpha") << "#806395F8" << true << 0x806395F8u;
        // The suffix in 0u is needed: the column is declared uint, and Qt Test rejects a value of
        // another type. For invalid rows the number is not compared.
        QTest::newRow("not hexadecimal") << "#zzzzzz" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("too long") << "#1122334455" << false << 0u;
    }
    void hexColor()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, argb);
        const HexColor colour(text);
        QCOMPARE(colour.isValid(), valid);
        if (valid)
            QCOMPARE(colour.rgba(), QRgb(argb));
        QCOMPARE(AppColors::primaryColorAccentLight().rgba(), QRgb(0xFF6395F8));
        // This white is slightly tinted, not 0xFFFFFFFF, so it is not interchangeable with Qt's
        // own white.
        QCOMPARE(AppColors::white().rgba(), QRgb(0xFFF6F3F3));
        QCOMPARE(AppColors::shadow().alpha(), 66);
    }

    void stylesCornersUnits()
    {
        // The number in a style's name is not its size: regular_16 is 15 sp, the same as
        // regular_15. In the same way the xlg corners equal the lg ones.
        QCOMPARE(AppTextStyles::regular_16().size, AppTextStyles::regular_15().size);
        QCOMPARE(AppTextStyles::regular_16().size, Length::sp(15));
        QCOMPARE(AppTextStyles::bold_24().weight, 700);
        QCOMPARE(AppTextStyles::semiBold_12().family, QStringLiteral("RB"));
        QCOMPARE(AppCorners::xlgBorder(), AppCorners::lgBorder());
        QCOMPARE(AppCorners::xlgRadius(), 10_r);

        // Units follow the window: 1520 x 833.624 is twice the design size;
        // radius takes the smaller factor.
        ScreenUtil::setWindowSize({1520, 416.812 * 3});
        // The width factor is 1520 / 760 = 2 and the height factor is 3. So 10_w gives 20 px and
        // 10_h gives 30 px, while 10_r takes min(2, 3) = 2 and gives 20 px.
        QCOMPARE((10_w).px(), 20.0);
        QCOMPARE((10_h).px(), 30.0);
        QCOMPARE((10_r).px(), 20.0);
        QCOMPARE((12_sp).px(), 24.0);
        // A Length without a unit is plain pixels and ignores the window size.
        QCOMPARE(Length(12).px(), 12.0);
        // The style keeps a length, not pixels, so a font made after the resize has 14 * 2 = 28
        // px.
        QCOMPARE(AppTextStyles::regular_14().font().pixelSize(), 28);
    }

    // A box lower or narrower than two of its corners is drawn as a pill:
    // the corners shrink together, the outline never folds in on itself.
    void roundedBoxesNeverPinch_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("radius");
        // Two corners of 50 need 100 px but the box is 30 high, so the radius that fits is 15.
        QTest::newRow("field lower than its corners") << QRectF(0, 0, 300, 30) << 50.0;
        // Here the width is the limit: 16 px leaves room for a radius of 8 instead of 25.
        QTest::newRow("bar narrower than its corners") << QRectF(10, 10, 16, 120) << 25.0;
        QTest::newRow("corners that fit") << QRectF(0, 0, 200, 80) << 10.0;
    }
    void roundedBoxesNeverPinch()
    {
        QFETCH(QRectF, box);
        QFETCH(double, radius);
        // The radius is given without a unit, so the window factors of other tests have no say
        // here.
        const QPainterPath path = BorderRadius::roundedPath(box, BorderRadius::all(Length(radius)));
        // Drawn, it fills the middle of each side and none of the outside.
        QImage picture(int(box.right()) + 20, int(box.bottom()) + 20, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; without this fill the alpha checks below would mean
        // nothing.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillPath(path, Qt::black);
        painter.end();
        const QPointF c = box.center();
        // The points lie one pixel inside the middle of each side, where a pinched outline would
        // leave a gap, plus the centre.
        for (const QPointF &inside : {QPointF(box.left() + 1, c.y()), QPointF(box.right() - 1, c.y()),
                                      QPointF(c.x(), box.top() + 1), QPointF(c.x(), box.bottom() - 1), c})
            QVERIFY2(qAlpha(picture.pixel(inside.toPoint())) > 0,
                     qPrintable(QStringLiteral("empty at %1,%2").arg(inside.x()).arg(inside.y())));
        // Equality shows both that nothing sticks out of the box and that the outline reaches its
        // four sides.
        QCOMPARE(path.boundingRect(), box);
        // A convex outline: its area is the box less at most the four corners' cut.
        const double cut = std::min(radius, std::min(box.width(), box.height()) / 2);
        // Sums the cross products of neighbouring points, which gives twice the signed area. The
        // loop does not wrap round, so it counts on the outline ending at its first point. Parts
        // that run the other way round cancel out, so an outline folded over itself comes out too
        // small.
        double area = 0;
        const QPolygonF outline = path.toFillPolygon();
        for (qsizetype i = 0; i + 1 < outline.size(); ++i)
            area += outline[i].x() * outline[i + 1].y() - outline[i + 1].x() * outline[i].y();
        area = std::abs(area) / 2;
        // For the 300 x 30 box the cut is 15: 9000 * 0.99 less (4 - pi) * 225, about 193, gives a
        // limit near 8717. The ideal pill has about 8807; the one per cent leaves room for curves
        // turned into straight pieces.
        QVERIFY2(area >= box.width() * box.height() * 0.99 - (4 - M_PI) * cut * cut, qPrintable(QString::number(area)));
    }

    void themes()
    {
        const AppTheme dark = darkTheme();
        const AppTheme light = lightTheme();
        QCOMPARE(dark.appBarElevation, 0.0);
        QCOMPARE(light.appBarElevation, 2.0);
        // AppText draws in primaryColorDark by default, so this is the text colour on the dark
        // theme, whatever the name suggests. The light theme's text colour is in turn the dark
        // theme's window background.
        QCOMPARE(dark.primaryColorDark, AppColors::textColor());
        QCOMPARE(light.primaryColorDark, AppColors::primaryColorOne());
        QCOMPARE(dark.cardColor, AppColors::primaryColorThree());
        QCOMPARE(light.cardColor, AppColors::cardLightMode());
        QCOMPARE(dark.palette().color(QPalette::Window), AppColors::primaryColorOne());
    }

    void imagePaths()
    {
        const QString i = QStringLiteral("assets/images/");
        // The splash differs by language in its file type as well: GIF for Arabic, PNG for
        // English.
        QCOMPARE(AppImages::splashAnimated("ar"), i + "splash_animated.gif");
        // Slides are counted from 0 in code but from 1 on disk, so index 0 is 1.jpg and index 6 is
        // 7.jpg.
        QCOMPARE(AppImages::slider(0, "ar"), i + "slider/ar/1.jpg");
        // The cash picture exists per language; the visa one is shared and gets no suffix.
        QCOMPARE(AppImages::paymentMethod("cash", "ar"), i + "payment_methods/cash_ar.png");
        QCOMPARE(AppImages::paymentMethod("visa", "ar"), i + "payment_methods/visa.png");
        QCOMPARE(AppImages::splashAnimated("en"), i + "splash_animated.png");
        QCOMPARE(AppImages::paymentMethod("cash", "en"), i + "payment_methods/cash_en.png");
        QCOMPARE(AppImages::paymentMethod("visa", "en"), i + "payment_methods/visa.png");
        // An empty language falls back to the English folder.
        QCOMPARE(AppImages::slider(6, ""), i + "slider/en/7.jpg");
        // A dark picture on the light theme, a light one on the dark theme.
        QCOMPARE(AppImages::mornelLogo("ar", true), i + "mornel_logo/dark/ar.png");
        QCOMPARE(AppImages::mornelLogo("en", false), i + "mornel_logo/light/en.png");
        QCOMPARE(AppImages::model("1", true), i + "models/male_dark.png");
        QCOMPARE(AppImages::model("2", false), i + "models/female_light.png");
        // An empty value is treated like "2" and gives the female model.
        QCOMPARE(AppImages::model("", false), i + "models/female_light.png");
        // Unlike the slider, both numbers go into the path unchanged, 0 included.
        QCOMPARE(AppImages::clothPart(2, 3, true), i + "clothes_parts/dark/2/3.png");
        QCOMPARE(AppImages::clothPart(0, 1, false), i + "clothes_parts/light/0/1.png");
    }

    void localeFilesHaveTheSameKeys()
    {
        const QJsonObject en = localeFile("en");
        const QJsonObject ar = localeFile("ar");
        // Guards the comparison below: two files that failed to load would both be empty and have
        // equal keys.
        QVERIFY(en.size() > 50);
        const QStringList enKeys = en.keys();
        const QStringList arKeys = ar.keys();
        QCOMPARE(enKeys, arKeys); // both sorted by QJsonObject
        // Looking in the English file is enough, as the two key lists have just been found equal.
        for (const char *key : {"thereWasAnError", "tryAgain", "networkError", "login_fail", "splash_slogan",
                                   "min_8_characters", "open_shift", "synced", "tryAgainLater", "no_access"})
            QVERIFY2(en.contains(key), qPrintable(key));
    }

    void translation()
    {
        auto en = AppLocalizationsDelegate::load("en");
        QCOMPARE(en->translate("tryAgain"), QStringLiteral("Try again"));
        // A key without an entry, or an English sentence used as key, shows as written.
        QCOMPARE(en->translate("no_such_key"), QStringLiteral("no_such_key"));
        auto ar = AppLocalizationsDelegate::load("ar");
        QCOMPARE(ar->translate("tryAgain"), QStringLiteral("حاول مرة أخرى"));
        QCOMPARE(ar->translate("Exception: Connection TimeOut"), QStringLiteral("Exception: Connection TimeOut"));

        QVERIFY(AppLocalizationsDelegate::isSupported("en"));
        QVERIFY(AppLocalizationsDelegate::isSupported("ar"));
        QVERIFY(!AppLocalizationsDelegate::isSupported("fr"));

        // The context-free getter reads the current texts.
        AppLocalizations::setCurrent(ar);
        QCOMPARE(LocaleEx::tr("cancel"), QStringLiteral("إلغاء"));
        // Drops the shared texts again, so that later tests don't read Arabic; without current
        // texts tr() returns the key.
        AppLocalizations::setCurrent(nullptr);
        QCOMPARE(LocaleEx::tr("cancel"), QStringLiteral("cancel"));
    }

    // A refused write of the sale's numbers or of the queue ends the checkout
    // in an error dialog that shows the error's text through the locale: the
    // cashier reads it in Arabic too.
    void storeWriteErrorsAreTranslated()
    {
        auto en = AppLocalizationsDelegate::load("en");
        auto ar = AppLocalizationsDelegate::load("ar");
        for (const QString &error : {InvoiceRepository::invoiceNumberNotStored, InvoiceRepository::orderNumberNotStored,
                                     InvoiceRepository::queueWriteFailed}) {
            const QString arabic = ar->translate(error);
            // A key without an entry comes back unchanged, so the inequality proves that the entry
            // exists. The error constants serve directly as locale keys.
            QVERIFY2(arabic != error && arabic.contains(QChar(0x062D)), qPrintable(error)); // written in Arabic letters
            QVERIFY2(en->translate(error).startsWith(QStringLiteral("The ")), qPrintable(error));
        }
    }

    void localeValuesAndBrokenFiles()
    {
        QTemporaryDir dir;
        auto write = [&](const QString &name, const QByteArray &content) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        write("values.json", R"({"count": 12, "ratio": 1.5, "flag": true, "name": "Name", "none": null})");
        // Valid JSON, but its top level is an array and so holds no keys.
        write("list.json", "[1, 2]");
        // Cut off after the colon, so that parsing itself fails.
        write("broken.json", "{\"a\": ");

        // Values that are not texts are shown as their text form.
        AppLocalizations values("en");
        QVERIFY(values.loadFile(dir.filePath("values.json")));
        // JSON has a single number type, yet a whole number has to appear without decimals: "12",
        // not "12.0".
        QCOMPARE(values.translate("count"), QStringLiteral("12"));
        QCOMPARE(values.translate("ratio"), QStringLiteral("1.5"));
        QCOMPARE(values.translate("flag"), QStringLiteral("true"));
        QCOMPARE(values.translate("name"), QStringLiteral("Name"));

        // A file that is not a JSON object, is broken or is missing leaves
        // every key shown as written, without failing the window.
        for (const char *name : {"list.json", "broken.json", "missing.json"}) {
            // A new object for each file, so that nothing loaded earlier can blur the size and the
            // fallback checked below.
            AppLocalizations texts("en");
            QVERIFY(!texts.loadFile(dir.filePath(name)));
            QCOMPARE(texts.size(), 0);
            QCOMPARE(texts.translate("cancel"), QStringLiteral("cancel"));
        }
        AppLocalizations unsupported("fr");
        QVERIFY(!unsupported.load());
    }
};

QTEST_MAIN(TestShellResources)
#include "tst_shell_resources.moc"
