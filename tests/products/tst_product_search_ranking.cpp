#include <QTest>
#include <numeric>
#include <rapidcheck.h>

#include "core/helpers/product_search.h"

// A ranking spread over slices of keys (a search keystroke over a big
// catalogue ranks a slice per turn of the event loop) finds the same best
// hits, in the same order, as ranking every hit at once.
class TestProductSearchRanking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slicedRankingEqualsTheWholeRanking()
    {
        // Few letters, so that hits, ties and empty texts are common.
        const auto text = rc::gen::container<std::string>(rc::gen::elementOf(std::string("ab 1")));
        const bool held = rc::check("ranked in slices = ranked at once", [&] {
            const auto names = *rc::gen::container<std::vector<std::array<std::string, 3>>>(
                rc::gen::map(rc::gen::tuple(text, text, text), [](const auto &t) {
                    return std::array<std::string, 3>{std::get<0>(t), std::get<1>(t), std::get<2>(t)};
                }));
            const std::string query = *text;
            const int limit = *rc::gen::inRange(0, 12);
            const int slice = *rc::gen::inRange(1, 9);

            ProductSearch::KeyList keys;
            for (const auto &n : names)
                keys.append(QString::fromStdString(n[0]), QString::fromStdString(n[1]), QString::fromStdString(n[2]));
            QList<qsizetype> all(keys.size());
            std::iota(all.begin(), all.end(), qsizetype(0));
            QList<qsizetype> expected = ProductSearch::rank(keys, all, QString::fromStdString(query));
            expected.resize(std::min<qsizetype>(limit, expected.size()));

            ProductSearch::Ranking ranking(QString::fromStdString(query), limit);
            int turns = 0;
            while (!ranking.advance(keys, slice))
                ++turns;
            RC_ASSERT(ranking.ranked() == keys.size());
            RC_ASSERT(turns <= int(keys.size()) / slice + 1);
            RC_ASSERT(ranking.hits() == expected);
            RC_ASSERT(ProductSearch::rank(keys, QString::fromStdString(query), limit) == expected);
        });
        QVERIFY(held);
    }

    // A ranking given a time budget stops within it and goes on where it stopped.
    void aBudgetSpreadsTheRanking()
    {
        ProductSearch::KeyList keys;
        for (int i = 0; i < 200000; ++i)
            keys.append(QStringLiteral("منتج %1").arg(i), QStringLiteral("product %1").arg(i),
                        QString::number(6280000000000LL + i));
        ProductSearch::Ranking ranking(QStringLiteral("p"), 30);
        QVERIFY(!ranking.advanceFor(keys, 0)); // one slice at least, not all
        QVERIFY(ranking.ranked() > 0 && ranking.ranked() < keys.size());
        while (!ranking.advanceFor(keys, 1'000'000)) {
        }
        QCOMPARE(ranking.hits(), ProductSearch::rank(keys, QStringLiteral("p"), 30));
    }
};

QTEST_MAIN(TestProductSearchRanking)
#include "tst_product_search_ranking.moc"
