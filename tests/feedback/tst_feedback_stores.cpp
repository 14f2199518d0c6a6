/*
 * Checks how settings, language and theme choices and printer lists are kept in the local store.
 * The cases look from two sides: through the repositories, and through stored(), which reads the
 * raw value under the same key. That shows not only what a getter returns but also whether a call
 * wrote, changed or left alone what lies beneath. Each case and data row gets its own fixture, so
 * nothing stored by one is seen by another.
 */
#include <QTest>
#include <functional>
#include <memory>

#include "../shell/shell_fixture.h"
#include "core/model/json_reader.h"
#include "core/repository/stored_choice.h"
#include "core/repository/printers_repo.h"
#include "core/repository/settings_repository.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"

using Reader = bool (SettingsRepository::*)() const;
using Saver = bool (SettingsRepository::*)(bool) const;
// Member function pointers can then be data columns, and one test body serves every switch.
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Saver)

// The machine's own switches and choices over a fresh local store.
class TestFeedbackStores : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx; // its store is handed to the tested code

    // An invalid QVariant means the key is absent, which the cases tell apart from a stored false.
    QVariant stored(const QString &key) const { return fx->store.getData(key); }

private Q_SLOTS:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() { fx.reset(); }

    void switches_data()
    {
        QTest::addColumn<QString>("key");
        // What the getter returns while nothing is stored. Only "sounds" starts as true.
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<Reader>("read");
        QTest::addColumn<Saver>("save");
        // The casts give the exact column types, which the row values must match.
        QTest::newRow("sounds") << "sounds" << true << Reader(&SettingsRepository::getSound)
                                << Saver(&SettingsRepository::saveSound);
        QTest::newRow("tables_option") << "tables_option" << false << Reader(&SettingsRepository::tables)
                                       << Saver(&SettingsRepository::saveTables);
        QTest::newRow("charity") << "charity" << false << Reader(&SettingsRepository::charity)
                                 << Saver(&SettingsRepository::saveCharity);
        QTest::newRow("open_drawer") << "open_drawer" << false << Reader(&SettingsRepository::openDrawer)
                                     << Saver(&SettingsRepository::saveOpenDrawer);
        QTest::newRow("customer_pov") << "customer_pov" << false << Reader(&SettingsRepository::customerPOV)
                                      << Saver(&SettingsRepository::saveCustomerPOV);
        QTest::newRow("geidea_option") << "geidea_option" << false << Reader(&SettingsRepository::geideaOption)
                                       << Saver(&SettingsRepository::saveGeideaOption);
        // The key says "fill" while the methods say "full". Data is stored under the key as
        // spelled here, so changing it would lose saved choices.
        QTest::newRow("fill_pay_mode") << "fill_pay_mode" << false << Reader(&SettingsRepository::fullPayMode)
                                       << Saver(&SettingsRepository::saveFullPayMode);
    }
    void switches()
    {
        QFETCH(QString, key);
        QFETCH(bool, fresh);
        QFETCH(Reader, read);
        QFETCH(Saver, save);
        const SettingsRepository repo(fx->store);

        // Fresh machine: the default, and reading does not store it.
        QCOMPARE((repo.*read)(), fresh);
        QVERIFY(!stored(key).isValid());

        // Saves the opposite of the default, so a getter that merely falls back to its default
        // cannot pass. For "sounds" that is false, for the other switches true.
        QVERIFY((repo.*save)(!fresh));
        QCOMPARE((repo.*read)(), !fresh);
        QCOMPARE(stored(key), QVariant(!fresh)); // a boolean, under the key others read directly

        // Survives a restart of the store.
        fx->store.close();
        // The store is reopened in place and repo is not rebuilt, so a repository made earlier has
        // to keep working on it.
        QVERIFY(fx->store.init());
        QCOMPARE((repo.*read)(), !fresh);

        // A value of another kind is not repaired into a default.
        QVERIFY(fx->store.saveData(key, QStringLiteral("yes")));
        // Reading text where a boolean belongs throws, and the next check shows that the failed
        // read left the text untouched.
        QVERIFY_THROWS_EXCEPTION(StorageError, (repo.*read)());
        QCOMPARE(stored(key), QVariant(QStringLiteral("yes")));
    }

    void languageAndThemeStartAbsent()
    {
        // Unlike the switches, an absent choice has no default: the caller gets nullopt and can
        // tell that nothing was chosen.
        QCOMPARE(StoredChoice::language(fx->store).get(), std::nullopt);
        QCOMPARE(StoredChoice::theme(fx->store).get(), std::nullopt);
        QVERIFY(StoredChoice::language(fx->store).save("ar"));
        QVERIFY(StoredChoice::theme(fx->store).save("Light Theme"));
        // Each call builds a new StoredChoice, so the value must come back from the store and not
        // from the object that saved it.
        QCOMPARE(StoredChoice::language(fx->store).get(), std::optional<QString>("ar"));
        QCOMPARE(StoredChoice::theme(fx->store).get(), std::optional<QString>("Light Theme"));
        QCOMPARE(stored("language").toString(), QStringLiteral("ar"));
        QCOMPARE(stored("app_theme").toString(), QStringLiteral("Light Theme"));
    }

    void printersFresh()
    {
        const PrintersRepo repo{fx->store};
        QCOMPARE(repo.getNetworkPrinter(), QStringList{});
        QVERIFY(repo.getPrintersCatID().isEmpty());
        // Never stored: removing leaves the key absent (no "[]" written).
        QVERIFY(repo.removeNetworkPrinter("192.168.1.20"));
        // Removing from an absent list succeeds, yet must not create the key.
        QVERIFY(!stored("network_printers").isValid());
        // Stored null reads as no printers.
        QVERIFY(fx->store.saveData("network_printers", QStringLiteral("null")));
        QCOMPARE(repo.getNetworkPrinter(), QStringList{});
    }

    void duplicateAddressesAndRemovalByIp()
    {
        const PrintersRepo repo{fx->store};
        QVERIFY(repo.saveNetworkPrinter("192.168.1.20"));
        QVERIFY(repo.saveNetworkPrinter("192.168.1.20"));
        QVERIFY(repo.saveNetworkPrinter("192.168.1.20:9101"));
        QVERIFY(repo.saveNetworkPrinter("192.168.1.201"));
        QVERIFY(repo.saveNetworkPrinter("10.0.0.5:9100"));
        QCOMPARE(repo.getNetworkPrinter(),
                 (QStringList{"192.168.1.20", "192.168.1.20", "192.168.1.20:9101", "192.168.1.201", "10.0.0.5:9100"}));
        // The whole list is one compact JSON text under a single key, in the order of saving and
        // with duplicates kept.
        QCOMPARE(stored("network_printers").toString(),
                 QStringLiteral(R"(["192.168.1.20","192.168.1.20","192.168.1.20:9101","192.168.1.201","10.0.0.5:9100"])"));

        // Both equal entries and the one with a port go; a longer address
        // that merely starts with the same digits stays.
        QVERIFY(repo.removeNetworkPrinter("192.168.1.20"));
        // Three of the five entries are gone and the other two keep their order.
        QCOMPARE(repo.getNetworkPrinter(), (QStringList{"192.168.1.201", "10.0.0.5:9100"}));
        // Given without a port, the address still matches the entry saved with port 9100, which
        // leaves one printer.
        QVERIFY(repo.removeNetworkPrinter("10.0.0.5"));
        QCOMPARE(repo.getNetworkPrinter(), (QStringList{"192.168.1.201"}));
    }

    void printerCategories()
    {
        // Keys are printer addresses, with or without a port. A null category keeps its entry.
        QVERIFY(fx->store.saveData("printers_cat_id", QStringLiteral(R"({"192.168.1.20": 7, "10.0.0.5:9100": null})")));
        const auto map = PrintersRepo(fx->store).getPrintersCatID();
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value("192.168.1.20"), std::optional<qint64>(7));
        // value() would give nullopt for a missing key too, so only contains() proves that the
        // null entry was kept.
        QVERIFY(map.contains("10.0.0.5:9100"));
        QCOMPARE(map.value("10.0.0.5:9100"), std::nullopt);
    }

    void malformedStoredValuesFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // The closing bracket is left out, so the text does not parse. The other rows are valid
        // JSON of the wrong shape.
        QTest::newRow("printers not JSON") << "network_printers" << "[\"1.2.3.4\"";
        QTest::newRow("printers an object") << "network_printers" << "{\"a\": 1}";
        // One wrong element fails the whole list; the good entry before it is not returned alone.
        QTest::newRow("printer not a text") << "network_printers" << "[\"1.2.3.4\", 5]";
        QTest::newRow("categories a list") << "printers_cat_id" << "[1, 2]";
        QTest::newRow("category id a text") << "printers_cat_id" << "{\"1.2.3.4\": \"seven\"}";
    }
    void malformedStoredValuesFail()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QVERIFY(fx->store.saveData(key, text));
        const PrintersRepo repo{fx->store};
        if (key == "network_printers") {
            // Saving and removing must read the current list first, so they fail in the same way
            // as the getter and write nothing.
            QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.getNetworkPrinter());
            // Nothing is written over what cannot be read.
            QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.saveNetworkPrinter("9.9.9.9"));
            QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.removeNetworkPrinter("1.2.3.4"));
        } else {
            QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.getPrintersCatID());
        }
        // Compares the raw text after all the failed calls, so even a rewrite in another format
        // would show.
        QCOMPARE(stored(key).toString(), text);
    }
};

QTEST_MAIN(TestFeedbackStores)
#include "tst_feedback_stores.moc"
