// The printed size chart of a measurement set: which values stand under the
// fourteen labels, and the picture row that follows the part choices.
#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include "core/helpers/invoice/size_chart.h"
#include "core/model/tailoring/sizes_model.h"
#include "size_samples.h"
#include "core/utils/app_localizations.h"

namespace {

Size set(bool withParts) { return sampleMeasurementSet(1, withParts); }

// Dark pixels in a horizontal band of the chart (its frame left out).
int darkPixels(const QImage &image, int top, int height)
{
    int dark = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = 20; x < image.width() - 20; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace

class TestSizeChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesFollowTheGender_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QStringList>("values");
        QStringList male, female;
        for (int i = 0; i < 14; ++i)
            male << QString::number(40 + i);
        for (int i = 0; i < 10; ++i)
            female << QString::number(70 + i);
        female << QString() << QString() << QString() << QString();
        QTest::newRow("male") << "1" << male;
        QTest::newRow("female: ten values, four empty") << "2" << female;
    }
    void valuesFollowTheGender()
    {
        QFETCH(QString, gender);
        QFETCH(QStringList, values);
        QCOMPARE(SizeChart::values(set(false), gender), values);
        // No measurements at all: every label stands over an empty value.
        QCOMPARE(SizeChart::values(Size(), gender), QStringList(14, QString()));
    }

    void partPicturesFillTheirRowOnlyWhenChosen()
    {
        const QImage bare = SizeChart::render(set(false), QStringLiteral("1"));
        const QImage parts = SizeChart::render(set(true), QStringLiteral("1"));
        QCOMPARE(bare.size(), parts.size());
        QCOMPARE(bare.width(), 1060); // 520 + two borders of 5, at scale 2
        // The picture row lies under the header band (border + header).
        const int rowTop = 10 + int(QFontMetricsF([] {
                                        QFont f(QStringLiteral("Noto Sans"));
                                        f.setPixelSize(48);
                                        return f;
                                    }())
                                        .height()) + 20 + 8;
        QCOMPARE(darkPixels(bare, rowTop, 120), 0);
        QVERIFY(darkPixels(parts, rowTop, 120) > 100);
        // The figure is drawn either way.
        QVERIFY(darkPixels(bare, bare.height() - 700, 500) > 1000);

        const QByteArray png = generateSizeChart(set(true), QStringLiteral("2"));
        QVERIFY(png.startsWith("\x89PNG"));
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("en")));
            QDir().mkpath(QString::fromLocal8Bit(dir));
            QVERIFY(SizeChart::render(set(true), QStringLiteral("1")).save(QString::fromLocal8Bit(dir) + "/size-chart.png"));
        }
    }
};

QTEST_MAIN(TestSizeChart)
#include "tst_size_chart.moc"
