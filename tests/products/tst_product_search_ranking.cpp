#include <QSignalSpy>
#include <QTest>
#include <numeric>
#include <rapidcheck.h>

#include "core/model/product_search.h"
#include "core/helpers/search_worker.h"
#include "core/model/product_catalogue.h"

// A ranking spread over slices of keys (the worker ranks a slice at a time,
// so a newer search stops it soon) finds the same best hits, in the same
// order, as ranking every hit at once; the worker answers the latest search.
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

    // Searches on the worker: only the latest answers (the one it replaced
    // never does, even when it finished first), Enter's settle delivers at
    // once, a dropped search answers nothing, and a product added while a
    // search reads the texts goes into the catalogue, not under the search.
    void theWorkerAnswersTheLatestSearchOnly()
    {
        Json list = Json::array();
        for (int i = 0; i < 50000; ++i)
            list.push_back(Json{{"id", i + 1},
                                {"en_name", "product " + std::to_string(i)},
                                {"ar_name", "منتج " + std::to_string(i)},
                                {"price", 1.5},
                                {"barcode", std::to_string(6280000000000LL + i)}});
        ProductCatalogue catalogue = ProductCatalogue::read(QByteArray::fromStdString(list.dump()));
        const ProductSearch::KeyList &keys = catalogue.searchKeys();

        SearchWorker worker;
        QSignalSpy answers(&worker, &SearchWorker::ranked);
        worker.rank(catalogue.searchSnapshot(), QStringLiteral("p"), 30);
        worker.rank(catalogue.searchSnapshot(), QStringLiteral("product 4711"), 30);
        QVERIFY(worker.busy());
        QTRY_VERIFY(!worker.busy());
        QTest::qWait(50); // nothing more comes
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0][0].toString(), QStringLiteral("product 4711"));
        QCOMPARE(answers[0][1].value<QList<qsizetype>>(), ProductSearch::rank(keys, QStringLiteral("product 4711"), 30));

        // All hits of some positions, ranked.
        const QList<qsizetype> some{4711, 10, 47110, 3};
        worker.rank(catalogue.searchSnapshot(), some, QStringLiteral("4711"));
        worker.settle();
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[1][1].value<QList<qsizetype>>(), (QList<qsizetype>{4711, 47110}));

        worker.rank(catalogue.searchSnapshot(), QStringLiteral("1"), 30);
        worker.cancel();
        QVERIFY(!worker.busy());
        QTest::qWait(200);
        QCOMPARE(answers.size(), 2);

        const std::shared_ptr<const ProductSearch::KeyList> seen = catalogue.searchSnapshot();
        Product later = catalogue.at(0);
        later.enName = QStringLiteral("Zaatar mix");
        catalogue.append(later);
        QCOMPARE(seen->size(), 50000);
        QCOMPARE(catalogue.searchKeys().size(), 50001);
        QCOMPARE(catalogue.searchKeys().last().enName, QStringLiteral("zaatar mix"));
        QCOMPARE(seen->last().enName, QStringLiteral("product 49999"));

        // A worker gone while its search runs: the search stops, nothing is told.
        {
            SearchWorker gone;
            gone.rank(catalogue.searchSnapshot(), QStringLiteral("p"), 30);
        }
        QTest::qWait(50);
    }
};

QTEST_MAIN(TestProductSearchRanking)
#include "tst_product_search_ranking.moc"
