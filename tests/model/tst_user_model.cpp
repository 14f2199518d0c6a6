/*
 * Checks how the signed-in user's record is read from JSON and written back, and what the login
 * and password-change bodies look like as text. One sample reply feeds the round trip: it is read,
 * written without its token and read again. Other cases feed small JSON values straight to the
 * reader, to pin down a null user and values of the wrong kind.
 */
#include <QTest>

#include "core/dto/change_pass_dto.h"
#include "core/dto/login_dto.h"
#include "core/model/user_model.h"

class TestUserModel : public QObject
{
    Q_OBJECT

    static Json signInReply()
    {
        return Json::parse(R"({"status": 1, "token": "7|secret", "site_id": 10, "store_id": 7,
            "user": {"id": 1, "ar_name": "أمين", "en_name": "Cashier", "number": "EMP-1", "status": 1,
                     "phone": "0500", "shift_id": 31, "status_shift": 1, "email": "c@z.test",
                     "allow_credit": 1, "allow_discount": 0, "image": null}})");
    }

private Q_SLOTS:
    void storedFormLeavesTheTokenOut()
    {
        const UserModel read = UserModel::fromJson(signInReply());
        QCOMPARE(read.token, QStringLiteral("7|secret"));
        QCOMPARE(read.user->shiftId, 31);
        const Json written = read.toJson();
        QVERIFY(!written.contains("token"));
        // Searches the whole text, so the token can't slip out under another key or inside the
        // user either.
        QCOMPARE(QString::fromStdString(written.dump()).contains(QStringLiteral("secret")), false);
        std::vector<std::string> keys;
        for (const auto &item : written.items())
            keys.push_back(item.key());
        QCOMPARE(keys, (std::vector<std::string>{"status", "site_id", "store_id", "user"}));
        // The sample user has 12 keys and all come back, the null image included: a null field
        // keeps its key.
        QCOMPARE(written["user"].size(), size_t(12));
        QVERIFY(written["user"]["image"].is_null());

        // The token is all the stored form loses, so once it is put back the two records must
        // compare equal.
        UserModel back = UserModel::fromJson(written);
        QVERIFY(!back.token);
        back.token = read.token;
        QCOMPARE(back, read);
    }

    void nullUserWritesNoUserKey()
    {
        const UserModel m = UserModel::fromJson(Json{{"status", 1}, {"token", "t"}, {"user", nullptr}});
        QVERIFY(!m.user);
        QVERIFY(!m.toJson().contains("user"));
        // Unlike the user, a missing site_id is still written, as null.
        QVERIFY(m.toJson()["site_id"].is_null());
    }

    void wrongKindsFailTheRecord_data()
    {
        QTest::addColumn<QString>("json");
        // Numeric text is refused too: "0" is not converted to 0.
        QTest::newRow("status as text") << R"({"status": "0"})";
        QTest::newRow("site id as text") << R"({"site_id": "10"})";
        QTest::newRow("user as list") << R"({"user": []})";
        QTest::newRow("user id as text") << R"({"user": {"id": "1"}})";
        QTest::newRow("name as number") << R"({"user": {"en_name": 5}})";
        QTest::newRow("shift id as real") << R"({"user": {"shift_id": 3.5}})";
        QTest::newRow("not an object") << R"([1, 2])";
    }
    void wrongKindsFailTheRecord()
    {
        QFETCH(QString, json);
        // The rows are all valid JSON, so the exception has to come from fromJson, not from the
        // parser.
        QVERIFY_THROWS_EXCEPTION(DataFormatError, UserModel::fromJson(Json::parse(json.toStdString())));
    }

    void requestBodiesKeepTheirKeyOrder()
    {
        const LoginDTO login{QStringLiteral("a@b.c"), QStringLiteral("pw")};
        // Comparing the dumped text fixes key order and spacing, and lets no extra key in.
        QCOMPARE(login.toJson().dump(), std::string(R"({"email":"a@b.c","password":"pw"})"));
        const ChangePassDTO change{QStringLiteral("x"), QStringLiteral("y")};
        QCOMPARE(change.toJson().dump(), std::string(R"({"password":"x","password_confirmation":"y"})"));
    }
};

QTEST_MAIN(TestUserModel)
#include "tst_user_model.moc"
