/*
 * Pins down the JSON forms of a measurement set: the record as the back office sends it, and the
 * body that a save sends. The two differ in key order and in types, for instance a numeric gender
 * in the record and a text in the body, so each is compared with its own expected text. Reading is
 * strict about the plain fields and throws on a wrong type, but lenient about the entries under
 * "types", where an unusable one is skipped. The garment parts link both sides: what the save body
 * writes must be read back as the same part and picture. No network or session is involved.
 */
#include <QTest>

#include "core/dto/tailoring/size_dto.h"
#include "core/model/tailoring/size.h"
#include "core/utils/app_localizations.h"

namespace {

// A set as the back office sends it: integer ids, measurements as texts
// (nulls for the other gender), and the garment parts as a save wrote them.
const char *serverSet = R"({
  "id": 5, "site_id": 10, "store_id": 7, "customer_id": 2, "name": "Summer thobe",
  "sizes": {"l_size": "148", "k_size": "48", "r_size": "40", "e_size": null, "n_size": "30", "ch_size": "110",
            "d_size": "60", "m_size": "62", "kle_size": "24", "bt_size": "100", "w_size": "14", "bk_size": "58",
            "j_size": "12", "b_size": "28", "Back_slit": null, "Chest": "92"},
  "types": [
    {"id": "customRadioImg1", "type": "type_2", "title": "Collar type",
     "selected_child": {"id": "img23", "img": "app-assets/images/tailor/d-23.png", "type": "type_2"}},
    {"id": "customRadioImg4", "type": "type_5", "title": "Placket type",
     "selected_child": {"id": "img45", "img": "app-assets/images/tailor/d-45.png", "type": "type_5"}}],
  "gender": 1, "created_at": "2026-11-02T09:14:00.000000Z", "updated_at": null})";

// The same set written back: fixed key order, measurements in the back
// office's order with every key, "types" as they came.
const char *writtenSet =
    R"({"id":5,"site_id":10,"store_id":7,"customer_id":2,"name":"Summer thobe","sizes":{"k_size":"48",)"
    R"("r_size":"40","e_size":null,"n_size":"30","ch_size":"110","d_size":"60","bt_size":"100","w_size":"14",)"
    R"("j_size":"12","kle_size":"24","b_size":"28","m_size":"62","l_size":"148","bk_size":"58","Back_slit":null,)"
    R"("Front_neck":null,"Chest":"92","com_gionese":null,"com1":null,"comLong":null,"middle":null,"Buttocks":null,)"
    R"("Tail_length_back":null,"Front_length":null},)"
    R"("types":[{"id":"customRadioImg1","type":"type_2","title":"Collar type","selected_child":{"id":"img23",)"
    R"("img":"app-assets/images/tailor/d-23.png","type":"type_2"}},{"id":"customRadioImg4","type":"type_5",)"
    R"("title":"Placket type","selected_child":{"id":"img45","img":"app-assets/images/tailor/d-45.png",)"
    R"("type":"type_5"}}],"gender":1,)"
    R"("created_at":"2026-11-02T09:14:00.000000Z","updated_at":null})";

} // namespace

// The tests work on values alone, so they do not depend on each other's order. Most compare dumped
// text, because the order of the keys and the difference between 7 and 7.0 matter and show there.
class TestTailoringRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("en")));
    }
    void cleanupTestCase() { AppLocalizations::setCurrent(nullptr); }

    void setRoundTripKeepsKeyOrderAndChoices()
    {
        const Size set = Size::fromJson(Json::parse(serverSet));
        // The sample's measurements come in another order and lack some keys, such as Front_neck;
        // the written form has the fixed order and puts null for each missing one.
        QCOMPARE(QString::fromStdString(set.toJson().dump()), QString::fromUtf8(writtenSet));
        QCOMPARE(set.serverId(), std::optional<qint64>(5));
        // The part is the number in "type" less 2, so type_2 is part 0 and type_5 is part 3. The
        // picture comes from the child's id: img23 is the collar's picture 3 and img45 the
        // placket's picture 5.
        QCOMPARE(set.partChoices, (QMap<int, int>{{0, 3}, {3, 5}}));
        // Form order differs from the written order; a null is an empty input.
        QCOMPARE(set.sizes->maleList(), (QStringList{"48", "40", "", "30", "110", "60", "62", "24", "100", "14", "58",
                                                     "12", "28", "148"}));
        // Chest is the third of the ten female inputs. Back_slit is null and Front_neck is missing
        // in the sample, and both read as an empty input.
        QCOMPARE(set.sizes->femaleList(), (QStringList{"", "", "92", "", "", "", "", "", "", ""}));

        // Written again, it reads back the same.
        QCOMPARE(Size::fromJson(set.toJson()).toJson().dump(), set.toJson().dump());

        // Without "sizes" and "types" those keys are left out; reals stay reals.
        const Size bare = Size::fromJson(Json{{"id", 7.0}, {"name", "x"}});
        // The other plain keys are written as null when they were not given, unlike "sizes" and
        // "types".
        QCOMPARE(QString::fromStdString(bare.toJson().dump()),
                 QStringLiteral(R"({"id":7.0,"site_id":null,"store_id":null,"customer_id":null,"name":"x",)"
                                R"("gender":null,"created_at":null,"updated_at":null})"));
        // The id is kept as the real 7.0 for writing, while serverId() gives it as the integer 7.
        QCOMPARE(bare.serverId(), std::optional<qint64>(7));
    }

    // Each row breaks a single rule. Nothing is converted: a text holding digits does not pass for
    // a number, nor a number for a text.
    void strictReaderRefuses_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("measurement as a number") << R"({"id": 1, "sizes": {"k_size": 48}})";
        QTest::newRow("id as text") << R"({"id": "1"})";
        QTest::newRow("name as a number") << R"({"name": 3})";
        // A save body writes the gender as a text, so such a body cannot be read back as a record.
        QTest::newRow("gender as text") << R"({"gender": "1"})";
        // Empty or not, a list is refused here: the kind of the value is checked, not just its
        // content.
        QTest::newRow("sizes as a list") << R"({"sizes": []})";
        QTest::newRow("types as an object") << R"({"types": {}})";
        QTest::newRow("created_at as a number") << R"({"created_at": 5})";
        QTest::newRow("not an object") << R"([1])";
    }
    void strictReaderRefuses()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(DataFormatError, Size::fromJson(Json::parse(json.toStdString())));
    }

    void typesEntriesWithoutAChoiceAreSkipped_data()
    {
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("choices"); // "part:picture,..."
        // The part number is read from what follows the last underscore; "ab" is no number, so the
        // entry gives no choice.
        QTest::newRow("letters after the last _") << R"([{"selected_child": {"id": "img23", "type": "type_ab"}}])" << "";
        QTest::newRow("empty array element") << R"([[]])" << "";
        QTest::newRow("null element") << R"([null])" << "";
        QTest::newRow("no selected child") << R"([{"id": "customRadioImg1", "type": "type_2"}])" << "";
        QTest::newRow("null selected child") << R"([{"selected_child": null}])" << "";
        QTest::newRow("id without a number") << R"([{"selected_child": {"id": "imgx", "type": "type_2"}}])" << "";
        QTest::newRow("no id") << R"([{"selected_child": {"type": "type_2"}}])" << "";
        // A save writes {} for each part without a choice, so this has to be read as "nothing
        // chosen" and not as an error.
        QTest::newRow("empty choice object of a save") << R"([{}])" << "";
        // The whole text "3" is the number here, which gives part 1. The pocket's ids run one
        // ahead of its pictures, so img6 is picture 5.
        QTest::newRow("type without _ is the part number")
            << R"([{"selected_child": {"id": "img6", "type": "3"}}])" << "1:5";
        // Both entries name part 0, since only the digits after the last underscore of x_type_2
        // count. Picture 1 from img21 gives way to picture 2 from img22.
        QTest::newRow("a later entry replaces an earlier one")
            << R"([{"selected_child": {"id": "img21", "type": "type_2"}},
                   {"selected_child": {"id": "img22", "type": "x_type_2"}}])"
            << "0:2";
        // The empty element is passed over and the next one still counts: type_4 is part 2, and
        // img11 is its picture 1.
        QTest::newRow("skipped entries do not stop the rest")
            << R"([[], {"selected_child": {"id": "img11", "type": "type_4"}}])" << "2:1";
    }
    void typesEntriesWithoutAChoiceAreSkipped()
    {
        QFETCH(QString, types);
        QFETCH(QString, choices);
        QMap<int, int> expected;
        // Skipping empty parts makes "" an empty map; otherwise it would yield one pair that reads
        // as 0:0. The text "0:2" becomes key 0 with value 2.
        for (const QString &pair : choices.split(u',', Qt::SkipEmptyParts))
            expected.insert(pair.section(u':', 0, 0).toInt(), pair.section(u':', 1, 1).toInt());
        const Size set = Size::fromJson(Json{{"types", Json::parse(types.toStdString())}});
        QCOMPARE(set.partChoices, expected);
        // Kept as they came: a sale's line carries the parts as the back office holds them.
        QCOMPARE(set.toJson()["types"].dump(), Json::parse(types.toStdString()).dump());
    }

    void partChoiceWrittenForm_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("picture");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("childId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("img");
        QTest::addColumn<QString>("title");
        // The theme shows only in the file name, l- for light and d- for dark; the child's id is
        // the same for both.
        QTest::newRow("collar 3, light") << 0 << 3 << "Light Theme" << "img23" << "type_2"
                                         << "app-assets/images/tailor/l-23.png" << "Collar type";
        QTest::newRow("placket 5, dark") << 3 << 5 << "Dark Theme" << "img45" << "type_5"
                                         << "app-assets/images/tailor/d-45.png" << "Placket type";
        // The number in the id is not simply the picture: the pocket's picture 5 is img6, while
        // the sleeve's picture 2 is img12.
        QTest::newRow("pocket 5") << 1 << 5 << "Dark Theme" << "img6" << "type_3"
                                  << "app-assets/images/tailor/d-6.png" << "Pocket type";
        QTest::newRow("sleeve 2") << 2 << 2 << "Dark Theme" << "img12" << "type_4"
                                  << "app-assets/images/tailor/d-12.png" << "Sleeve type";
    }
    void partChoiceWrittenForm()
    {
        QFETCH(int, part);
        QFETCH(int, picture);
        QFETCH(QString, theme);
        QFETCH(QString, title);
        SizeDTO body;
        // Only the exact name "Light Theme" sets the flag, so the other rows give the dark file
        // names.
        body.lightTheme = theme == QLatin1String("Light Theme");
        body.partTitles[std::size_t(part)] = title;
        body.partChoices[part] = picture;
        const Json types = body.toJson()["types"];
        // There is one entry for each of the four parts, chosen or not, so an entry's position is
        // its part number.
        QCOMPARE(types.size(), std::size_t(4));
        for (int i = 0; i < 4; ++i)
            if (i != part)
                QCOMPARE(types[i].dump(), std::string("{}"));
        QFETCH(QString, childId);
        QFETCH(QString, type);
        QFETCH(QString, img);
        // The outer id counts parts from 1 and the type counts them from 2: the collar, part 0, is
        // customRadioImg1 and type_2.
        const Json expected = {{"id", QStringLiteral("customRadioImg%1").arg(part + 1).toStdString()},
                               {"type", type.toStdString()},
                               {"title", title.toStdString()},
                               {"selected_child",
                                {{"id", childId.toStdString()}, {"img", img.toStdString()}, {"type", type.toStdString()}}}};
        QCOMPARE(types[part].dump(), expected.dump());

        // What a save writes reads back as the same part and picture.
        QCOMPARE(Size::readPartChoices(types), (QMap<int, int>{{part, picture}}));
    }

    void bodyOfASave_data()
    {
        QTest::addColumn<bool>("male");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("sizes");
        // The inputs are numbered in form order, and the body keeps that order: m_size is the
        // seventh key here, but stands after b_size in a written record.
        QTest::newRow("male, 14 inputs")
            << true << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}
            << R"({"k_size":"1","r_size":"2","e_size":"3","n_size":"4","ch_size":"5","d_size":"6","m_size":"7",)"
               R"("kle_size":"8","bt_size":"9","w_size":"10","bk_size":"11","j_size":"12","b_size":"13","l_size":"14",)"
               R"("Back_slit":"","Front_neck":"","Chest":"","com_gionese":"","com1":"","comLong":"","middle":"",)"
               R"("Buttocks":"","Tail_length_back":"","Front_length":""})";
        // A list that is too short is allowed: the four inputs after the tenth are written as
        // empty texts, just like the blank fourth one.
        QTest::newRow("male, only 10 inputs, one blank")
            << true << QStringList{"1", "2", "3", "", "5", "6", "7", "8", "9", "10"}
            << R"({"k_size":"1","r_size":"2","e_size":"3","n_size":"","ch_size":"5","d_size":"6","m_size":"7",)"
               R"("kle_size":"8","bt_size":"9","w_size":"10","bk_size":"","j_size":"","b_size":"","l_size":"",)"
               R"("Back_slit":"","Front_neck":"","Chest":"","com_gionese":"","com1":"","comLong":"","middle":"",)"
               R"("Buttocks":"","Tail_length_back":"","Front_length":""})";
        // The ten inputs fill the keys from Back_slit to Front_length, and the fourteen male keys
        // stay in the body as empty texts.
        QTest::newRow("female")
            << false << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}
            << R"({"k_size":"","r_size":"","e_size":"","n_size":"","ch_size":"","d_size":"","m_size":"",)"
               R"("kle_size":"","bt_size":"","w_size":"","bk_size":"","j_size":"","b_size":"","l_size":"",)"
               R"("Back_slit":"a","Front_neck":"b","Chest":"c","com_gionese":"d","com1":"e","comLong":"f",)"
               R"("middle":"g","Buttocks":"h","Tail_length_back":"i","Front_length":"j"})";
    }
    void bodyOfASave()
    {
        QFETCH(bool, male);
        QFETCH(QStringList, inputs);
        QFETCH(QString, sizes);
        SizeDTO body;
        // The flag picks which list is written and also the gender, "1" or "2", so the inputs have
        // to go into the matching list.
        body.male = male;
        (male ? body.sizes.male : body.sizes.female) = inputs;
        body.customerId = 2;
        body.name = QStringLiteral("Eid");
        // Without an id, the body carries an empty text for it and not null. Both values go into
        // one arg() call, which replaces the markers in a single pass and leaves the inserted text
        // alone.
        const QString expected = QStringLiteral(R"({"sizes":%1,"gender":"%2","id":"","types":[{},{},{},{}],)"
                                                R"("customer_id":2,"name":"Eid"})")
                                     .arg(sizes, male ? QStringLiteral("1") : QStringLiteral("2"));
        QCOMPARE(QString::fromStdString(body.toJson().dump()), expected);
    }
};

QTEST_GUILESS_MAIN(TestTailoringRecords)
#include "tst_tailoring_records.moc"
