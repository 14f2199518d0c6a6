// The records read and write through field tables. Two things hold them:
// stored cases, each a record's JSON text as the till may hold it, odd forms
// included (keys missing or null, integers as reals and back, numbers as
// texts, repeated keys, values of the wrong kind), with a digest of what the
// readers and writers made of it before the tables (tests/data/records/):
// the written text byte for byte, or the error. And a property
// per record: what a record writes reads back to the same record, so writing
// it again gives the same text, keys in the same order.
#include <rapidcheck.h>

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QTest>
#include <functional>
#include <random>

#include "core/model/code.h"
#include "core/model/credit_invoice.h"
#include "core/model/customer.h"
#include "core/model/invoice.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/model/product.h"
#include "core/model/safe_json.h"
#include "core/model/tables/order.h"
#include "core/model/tables/table.h"
#include "core/model/tailoring/size.h"

namespace {

// A record's reader and writer.
struct RecordKind
{
    const char *name;
    std::function<Json(const Json &)> readWrite; // throws DataFormatError
};

template <typename T>
Json readWrite(const Json &j)
{
    if constexpr (std::is_same_v<T, Invoice>)
        return T::fromJson(j).toJson(QStringLiteral("en")); // the language the test runs in
    else
        return T::fromJson(j).toJson();
}

const std::vector<RecordKind> &kinds()
{
    static const std::vector<RecordKind> all{
        {"order", readWrite<Order>},
        {"invoice", readWrite<Invoice>},
        {"product", readWrite<Product>},
        {"customer", readWrite<Customer>},
        {"credit_invoice", readWrite<CreditInvoice>},
        {"pending_invoice", readWrite<PendingInvoice>},
        {"table", readWrite<Table>},
        {"size", readWrite<Size>},
        {"code", readWrite<Code>},
        {"store", readWrite<Store>},
        {"advanced_payment", readWrite<AdvancedPayment>},
        {"extras", readWrite<Extras>},
    };
    return all;
}

QString dataPath(const char *file)
{
    return qEnvironmentVariable("ZORVI_TEST_DATA") + QStringLiteral("/records/") + QLatin1String(file);
}

// A full record of each kind, every key in a form its reader takes.
Json sampleOf(const RecordKind &kind)
{
    static const Json samples = [] {
        QFile in(dataPath("samples.json"));
        return in.open(QIODevice::ReadOnly) ? SafeJson::parse(in.readAll()) : Json();
    }();
    return samples.is_object() && samples.contains(kind.name) ? samples[kind.name] : Json();
}

const RecordKind *kindNamed(const std::string &name)
{
    for (const RecordKind &k : kinds())
        if (name == k.name)
            return &k;
    return nullptr;
}

// What the record makes of a text: its written text, or "!" and the error.
std::string outcome(const RecordKind &kind, const std::string &text)
{
    const Json j = SafeJson::parse(text);
    if (j.is_discarded())
        return "!not JSON";
    try {
        return kind.readWrite(j).dump();
    } catch (const DataFormatError &e) {
        return std::string("!") + e.what();
    }
}

// The value in another of the forms records meet: a number as a text or in
// its other numeric form, a flag as 0/1, a text as a number, null, or a value
// of another kind.
Json varied(const Json &v, std::mt19937 &rng)
{
    const int pick = int(rng() % 10);
    if (pick == 0)
        return nullptr;
    if (pick == 1) {
        static const Json odd[] = {Json::object(), Json::array(), "x", 7, 2.5, true, ""};
        return odd[rng() % std::size(odd)];
    }
    if (v.is_number_integer())
        return pick < 5 ? Json(v.get<double>()) : pick < 8 ? Json(std::to_string(v.get<qint64>())) : Json(v.get<qint64>() != 0);
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (pick < 5 && d == double(qint64(d)))
            return qint64(d);
        return pick < 8 ? Json(JsonWrite::decimalText(d).toStdString()) : Json(qint64(d));
    }
    if (v.is_boolean())
        return pick < 6 ? Json(v.get<bool>() ? 1 : 0) : Json(!v.get<bool>());
    if (v.is_string()) {
        const std::string &s = v.get_ref<const std::string &>();
        char *end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (!s.empty() && end && *end == 0)
            return pick < 6 ? Json(d) : Json(s + "0");
        return pick < 5 ? Json(s + " b") : pick < 7 ? Json(std::string()) : Json(s.size());
    }
    if (v.is_null()) {
        static const Json fill[] = {3, 4.5, "5", "text", false, Json::array(), Json::object()};
        return fill[rng() % std::size(fill)];
    }
    return nullptr;
}

// The record's text with a few of its values, at any depth, changed,
// dropped or given again under the same key (the first one counts).
Json mutated(const Json &v, std::mt19937 &rng, int depth = 0)
{
    const auto rate = [&](int perMille) { return int(rng() % 1000) < perMille; };
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json &e : v)
            if (!rate(40))
                out.push_back(mutated(e, rng, depth + 1));
        return out;
    }
    if (!v.is_object())
        return rate(400) ? varied(v, rng) : v;
    Json out = Json::object();
    auto &members = out.get_ref<Json::object_t &>();
    // About two changes a record, fewer inside it.
    const int change = depth == 0 ? std::max(30, int(2000 / std::max<size_t>(v.size(), 1))) : 15;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (rate(change / 3))
            continue; // dropped
        Json value = rate(change) ? varied(*it, rng) : (it->is_structured() ? mutated(*it, rng, depth + 1) : *it);
        members.emplace_back(it.key(), std::move(value));
        if (rate(change / 4))
            members.emplace_back(it.key(), varied(*it, rng)); // a repeat: ignored
    }
    return out;
}

// The stored cases: the sample itself, then the sample varied by seed. The
// digests of what the records made of them are in written_digests.txt, taken
// from the readers and writers the tables replaced: a change here to the
// samples or to mutated() changes the cases and needs the digests taken again.
constexpr unsigned kCases = 60;

std::string caseText(const RecordKind &kind, unsigned seed)
{
    if (seed == 0)
        return sampleOf(kind).dump();
    std::mt19937 rng(seed);
    return mutated(sampleOf(kind), rng).dump();
}

QString digest(const std::string &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

class TestRecordFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every stored sample reads and writes as it did.
    void storedRecordsReadAndWriteAsBefore()
    {
        QFile in(dataPath("written_digests.txt"));
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(in.fileName()));
        QHash<QString, QString> expected;
        while (!in.atEnd()) {
            const QStringList line = QString::fromUtf8(in.readLine()).trimmed().split(QLatin1Char(' '));
            if (line.size() == 3)
                expected.insert(line[0] + QLatin1Char(' ') + line[1], line[2]);
        }
        QCOMPARE(expected.size(), qsizetype(kinds().size() * kCases));
        for (const RecordKind &kind : kinds()) {
            int written = 0;
            for (unsigned seed = 0; seed < kCases; ++seed) {
                const std::string text = caseText(kind, seed);
                const std::string got = outcome(kind, text);
                written += got.front() == '!' ? 0 : 1;
                const QString key = QStringLiteral("%1 %2").arg(QLatin1String(kind.name)).arg(seed);
                if (digest(got) != expected.value(key))
                    QFAIL(qPrintable(QStringLiteral("%1:\n  in:  %2\n  got: %3")
                                         .arg(key, QString::fromStdString(text), QString::fromStdString(got))));
            }
            // Both readable samples and refused ones.
            QVERIFY2(written >= int(kCases) / 6 && written < int(kCases), kind.name);
        }
    }

    // The back office's records as the fake one serves them, kept by the
    // till in their written form: that form reads back and writes the same.
    void servedRecordsKeepTheirWrittenForm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("record");
        QTest::newRow("products") << "products.json" << "product";
        QTest::newRow("customers") << "customers.json" << "customer";
        QTest::newRow("coupons") << "coupons.json" << "code";
        QTest::newRow("tables") << "tables.json" << "table";
        QTest::newRow("credit invoices") << "credit_invoices.json" << "credit_invoice";
    }
    void servedRecordsKeepTheirWrittenForm()
    {
        QFETCH(QString, file);
        QFETCH(QString, record);
        QFile in(qEnvironmentVariable("ZORVI_TEST_DATA") + QStringLiteral("/../../tools/backoffice/data/") + file);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(in.fileName()));
        Json list = SafeJson::parse(in.readAll());
        if (list.is_object() && list.contains("data"))
            list = list["data"];
        QVERIFY(list.is_array() && !list.empty());
        const RecordKind *kind = kindNamed(record.toStdString());
        for (const Json &served : list) {
            const Json written = kind->readWrite(served);
            QCOMPARE(kind->readWrite(SafeJson::parse(written.dump())).dump(), written.dump());
        }
    }

    // What a record writes reads back to a record that writes the same text.
    void writtenRecordsReadBackUnchanged()
    {
        for (const RecordKind &kind : kinds()) {
            const Json sample = sampleOf(kind);
            QVERIFY(sample.is_object());
            const bool ok = rc::check(std::string(kind.name) + " written, read and written again", [&] {
                std::mt19937 rng(*rc::gen::arbitrary<unsigned>());
                // A variation the record reads (the sample itself after a few tries).
                Json first;
                for (int tries = 0; first.is_null(); ++tries) {
                    try {
                        first = kind.readWrite(tries < 20 ? SafeJson::parse(mutated(sample, rng).dump()) : sample);
                    } catch (const DataFormatError &) {
                    }
                }
                const Json again = kind.readWrite(SafeJson::parse(first.dump()));
                RC_ASSERT(again.dump() == first.dump());
            });
            QVERIFY2(ok, kind.name);
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordFields)
#include "tst_record_fields.moc"
