/*
 * Drives AddProductCubit against the back office of the shared fixture and follows a product from
 * the form's fields to the stored record, the catalogue's barcode look-up and the queue of
 * products kept offline. An online save posts at once; an offline one is queued, and
 * ProductsRepository::uploadPending() sends the queue once the machine is online again. Several
 * tests prepare a fault at the back office and then check whether a product was uploaded, stayed
 * in the queue or was moved to the refused ones. Repositories are built afresh for each question,
 * so the queue they report lives in the session's storage. Faults must be set before the request
 * they are meant for.
 */
#include <QSignalSpy>
#include <QTest>

#include "entry_form_fixture.h"
#include "core/cubit/home/drawer/add_product/add_product_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/repository/categories_repository.h"
#include "core/repository/products_repository.h"
#include "core/utils/app_localizations.h"
#include "core/utils/text_editing_controller.h"
#include "core/session/session.h"

namespace {

// "Arabic name|English name|barcode|cost|price"
void fill(AddProductCubit &form, const QString &fields)
{
    // The parts follow the order of the form's field indexes. "شاي|Tea||2.5|4" gives five parts
    // with an empty third, so the barcode is empty, the cost 2.5 and the price 4. A part missing
    // at the end counts as empty, because value() returns an empty string beyond the list.
    const QStringList f = fields.split(QLatin1Char('|'));
    for (int i = 0; i < AddProductCubit::fieldCount; ++i)
        form.controller(i)->setText(f.value(i));
}

// Fixes the loading state for this form and hands over to the fixture's helper; false means that
// the save was still loading after 15 seconds.
bool saveEnds(AddProductCubit &form, QFuture<void> save)
{
    return ::saveEnds(form, save, QStringLiteral("AddProductLoading"));
}

} // namespace

// The add-product form's holder against the TLS back office: refusals,
// the request, saving and the catalogue learning of the new product, the
// back office's refusal, the offline save uploaded once back online, and
// the right checked where the save runs.
class TestAddProductCubit : public QObject
{
    Q_OBJECT
    EntryFormFixture bo;

    // The pointer leads into the back office's live list and is null when no product has the
    // barcode.
    const Json *productWithBarcode(const std::string &barcode) { return bo.record(QStringLiteral("products"), "barcode", barcode); }

private Q_SLOTS:
    void init() { bo.start(); }
    // Sets the machine online again even after a failed test, so offline tests do not affect later
    // ones.
    void cleanup() { bo.stop(); }

    void refusals_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("message"); // the label's text and " is required", or a key of its own
        const QString required = QStringLiteral(" is required");
        QTest::newRow("Arabic name") << "|Tea|1|2|3" << int(AddProductCubit::arNameField) << LocaleEx::tr("ar_name") + required;
        // English name, cost and price are all empty; the expected field is the first of them.
        QTest::newRow("first failure only") << "شاي||1||" << int(AddProductCubit::enNameField) << LocaleEx::tr("en_name") + required;
        QTest::newRow("cost") << "شاي|Tea|||3" << int(AddProductCubit::costField) << LocaleEx::tr("cost") + required;
        QTest::newRow("price") << "شاي|Tea||2|" << int(AddProductCubit::priceField) << LocaleEx::tr("thePrice") + required;
        // The field is filled in, so the message is no longer the label with " is required" but
        // the one for a bad amount. The rows below take the same path.
        QTest::newRow("negative price") << "شاي|Tea||2|-3" << int(AddProductCubit::priceField) << LocaleEx::tr("invalid_amount");
        QTest::newRow("price not a number") << "شاي|Tea||2|3x" << int(AddProductCubit::priceField) << LocaleEx::tr("invalid_amount");
        // 1e17 does parse as a number, so this row fails on size and not on form, unlike 3x above.
        QTest::newRow("price beyond a till") << "شاي|Tea||2|1e17" << int(AddProductCubit::priceField) << LocaleEx::tr("invalid_amount");
        // One more than a thousand million, which shows that the cost has an upper bound too.
        QTest::newRow("cost beyond a till") << "شاي|Tea||1000000001|3" << int(AddProductCubit::costField) << LocaleEx::tr("invalid_amount");
    }
    // Checks the validator and the save separately: the first field to fail, its exact message,
    // and then an addProduct() that changes nothing.
    void refusals()
    {
        QFETCH(QString, fields);
        QFETCH(int, failing);
        QFETCH(QString, message);
        AddProductCubit form{bo.session};
        fill(form, fields);
        const qsizetype before = bo->data(QStringLiteral("products")).size();
        int first = -1;
        // Walks the fields in index order and stops at the first message, so a later failure in
        // the same row cannot hide the earlier one.
        for (int i = 0; i < AddProductCubit::fieldCount && first < 0; ++i)
            if (form.validateField(i, form.controller(i)->text()))
                first = i;
        QCOMPARE(first, failing);
        QCOMPARE(*form.validateField(failing, form.controller(failing)->text()), message);
        QSignalSpy states(&form, &Cubit::stateChanged);
        // The null catalogue is enough here, since the save must stop before there is a product to
        // hand over.
        await(form.addProduct(nullptr));
        QCOMPARE(states.size(), 0);
        QCOMPARE(qsizetype(bo->data(QStringLiteral("products")).size()), before);
    }

    // Only builds requests and sends none, so each default and each choice can be read directly
    // from the JSON body.
    void requestCarriesTheForm()
    {
        AddProductCubit form{bo.session};
        fill(form, QStringLiteral("شاي|Tea||2.5|4"));
        QCOMPARE(dumped(form.request().toJson()["tax_id"]), dumped(Json("1"))); // untouched tax: included
        // Without a picture the body still has one image entry, whose file is null.
        QCOMPARE(dumped(form.request().toJson()["images"]), dumped(Json::array({Json{{"file", nullptr}}})));
        form.setTax(TaxType::nonTaxable);
        form.setImage(PickedImage{QByteArray("png!"), QStringLiteral("a.png")});
        const Category a = Category::fromJson(Json{{"id", 1}});
        const Category b = Category::fromJson(Json{{"id", 2}});
        // Given as 2 then 1 to show that the order of choice is kept, and that the numeric ids go
        // out as the strings "2" and "1".
        form.setCategories({b, a});
        const Json body = form.request().toJson();
        QCOMPARE(dumped(body["tax_id"]), dumped(Json("4")));
        QCOMPARE(dumped(body["barcode"]), dumped(Json("")));
        // The bytes travel as base64 text: "png!" becomes "cG5nIQ==".
        QCOMPARE(dumped(body["images"][0]["file"]), dumped(Json(QByteArray("png!").toBase64().toStdString())));
        QCOMPARE(dumped(body["categories"]), dumped(Json::array({"2", "1"})));
        QCOMPARE(dumped(body["activities"]), dumped(Json::array()));
        form.setImage(std::nullopt); // a cancelled pick drops the picture
        QCOMPARE(dumped(form.request().toJson()["images"][0]["file"]), dumped(Json(nullptr)));
    }

    void savesAndTheCatalogueScansItAtOnce()
    {
        ProductsCubit catalogue{bo.session};
        // The catalogue is loaded before the save, so the new barcode cannot have come from this
        // first load.
        await(catalogue.init(false));
        AddProductCubit form{bo.session};
        // init() fetches the units; the form reports GetUnits when they are there, and only then
        // is units() read.
        await(form.init());
        QTRY_COMPARE(form.state(), QStringLiteral("GetUnits"));
        QVERIFY(!form.units()->isEmpty());
        form.setUnit(form.units()->last());
        form.setTax(TaxType::vatNotIncluded);
        fill(form, QStringLiteral("قهوة مختصة|Specialty coffee|6299990001|12|25.5"));
        QVERIFY(saveEnds(form, form.addProduct(&catalogue)));
        QCOMPARE(form.state(), QStringLiteral("AddProductSuccess"));
        const Json *added = productWithBarcode("6299990001");
        QVERIFY(added);
        QCOMPARE(dumped((*added)["price"]), dumped(Json(25.5)));
        // The back office holds the tax as the number 2, although the request writes tax_id as a
        // string.
        QCOMPARE(dumped((*added)["tax_id"]), dumped(Json(2)));
        // Asked right after the save, without waiting for a reload: the form hands the new product
        // to the catalogue itself, so that it can be scanned at once.
        QVERIFY(catalogue.findByBarcode(QStringLiteral("6299990001")));
        // The texts empty for the next product; tax and unit stay.
        for (int i = 0; i < AddProductCubit::fieldCount; ++i)
            QVERIFY(form.controller(i)->text().isEmpty());
        QCOMPARE(form.taxType(), TaxType::vatNotIncluded);
        QVERIFY(form.unit().has_value());
        QVERIFY(bo.shown.contains({QStringLiteral("toast"), QStringLiteral("product_added")}));
        // The catalogue is read again from page 1 and still knows it.
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue.isLoadingPage(), 15000);
        // Asked again after the reload, which must not lose the product that was added by hand.
        QVERIFY(catalogue.findByBarcode(QStringLiteral("6299990001")));
    }

    // Goes through three failures on one form: a refused field, a 422 that names no field, and a
    // dropped connection. The first is told in a toast, the others in a dialog, and the typed
    // texts survive all three.
    void refusalAndErrorsKeepTheForm()
    {
        AddProductCubit form{bo.session};
        // Takes a barcode from the first stored product, so the clash does not depend on a number
        // written into the test.
        const std::string taken = bo->data(QStringLiteral("products"))[0]["barcode"].get<std::string>();
        fill(form, QStringLiteral("شاي|Tea|%1|2|3").arg(QString::fromStdString(taken)));
        QVERIFY(saveEnds(form, form.addProduct(nullptr)));
        QCOMPARE(form.state(), QStringLiteral("AddProductError"));
        QVERIFY(bo.shown.contains({QStringLiteral("toast"), QStringLiteral("[The barcode has already been taken.]")}));
        QCOMPARE(form.controller(AddProductCubit::arNameField)->text(), QStringLiteral("شاي"));

        // Without this the barcode would still be a taken one; the two failures below are to come
        // from the prepared faults alone.
        form.controller(AddProductCubit::barcodeField)->clear();
        // The body has no message for any field, so there is nothing to list in a toast and the
        // form falls back to the general error dialog.
        bo.answerNext(QStringLiteral("POST"), QStringLiteral("/api/products"), 422, Json{{"status", 1}});
        QVERIFY(saveEnds(form, form.addProduct(nullptr)));
        QCOMPARE(form.state(), QStringLiteral("AddProductError"));
        QVERIFY(bo.shown.contains({QStringLiteral("errorDialog"), QStringLiteral("thereWasAnError")}));

        bo.dropNext(QStringLiteral("POST"), QStringLiteral("/api/products"));
        QVERIFY(saveEnds(form, form.addProduct(nullptr)));
        QCOMPARE(form.state(), QStringLiteral("AddProductError"));
        QCOMPARE(bo.shown.last().first, QStringLiteral("errorDialog"));
        QCOMPARE(form.controller(AddProductCubit::priceField)->text(), QStringLiteral("3"));
    }

    // Follows one product from the offline queue to the back office while the catalogue can scan
    // it throughout.
    void offlineSaveIsKeptScannableAndUploadedLater()
    {
        ProductsCubit catalogue{bo.session};
        // Loaded while still online; the kept product is then added to a filled catalogue.
        await(catalogue.init(false));
        setOnline(false);
        AddProductCubit form{bo.session};
        fill(form, QStringLiteral("كعك|Cake|6299990002|3|7"));
        QVERIFY(saveEnds(form, form.addProduct(&catalogue)));
        QCOMPARE(form.state(), QStringLiteral("AddProductSuccess"));
        QVERIFY(bo.shown.contains({QStringLiteral("toast"), QStringLiteral("product_saved_offline")}));
        QVERIFY(!productWithBarcode("6299990002"));
        QCOMPARE(ProductsRepository(bo.session).pendingProducts().size(), 1);
        // Found although the back office does not have it yet, with the typed price 7 under the
        // base price list.
        const Product *kept = catalogue.findByBarcode(QStringLiteral("6299990002"));
        QVERIFY(kept);
        QCOMPARE(kept->price(PriceList::baseKey()), 7.0);

        // Back online the kept product goes up and the catalogue is read again.
        setOnline(true);
        QTRY_VERIFY_WITH_TIMEOUT(productWithBarcode("6299990002"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(ProductsRepository(bo.session).pendingProducts().isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue.isLoadingPage(), 15000);
        const Product *uploaded = catalogue.findByBarcode(QStringLiteral("6299990002"));
        // The look-up is repeated inside the condition, so each try works with a current pointer
        // and not with one from before a reload. The id tells the uploaded product from the merely
        // kept one.
        QTRY_VERIFY((uploaded = catalogue.findByBarcode(QStringLiteral("6299990002"))) && uploaded->id.has_value());
    }

    // Products go up in the order they were kept, and a failure ends the run without losing the
    // product that met it.
    void uploadStopsOnAFailureAndKeepsTheRest()
    {
        setOnline(false);
        AddProductCubit form{bo.session};
        fill(form, QStringLiteral("أ|A|6299990003|1|2"));
        QVERIFY(saveEnds(form, form.addProduct(nullptr)));
        fill(form, QStringLiteral("ب|B|6299990004|1|2"));
        QVERIFY(saveEnds(form, form.addProduct(nullptr)));
        QCOMPARE(ProductsRepository(bo.session).pendingProducts().size(), 2);
        setOnline(true);
        // The first goes, the second meets a server error and stays kept.
        bo.answerNext(QStringLiteral("POST"), QStringLiteral("/api/products"), 503, Json{{"message", "busy"}}, 1);
        // One post is let through before the 503, so A is stored, B stays in the queue and
        // uploaded is 1.
        const ProductsRepository::PendingUpload done = await(ProductsRepository(bo.session).uploadPending());
        QCOMPARE(done.uploaded, 1);
        QVERIFY(productWithBarcode("6299990003"));
        QVERIFY(!productWithBarcode("6299990004"));
        QCOMPARE(ProductsRepository(bo.session).pendingProducts().size(), 1);
        // The 503 has been used up, so this run sends B alone and leaves the queue empty.
        QCOMPARE(await(ProductsRepository(bo.session).uploadPending()).uploaded, 1);
        QVERIFY(ProductsRepository(bo.session).pendingProducts().isEmpty());
    }

    // Products kept offline go up only on a 2xx with a JSON object: a
    // portal's page on the post or on the barcode look-up keeps them; once
    // the portal leaves each goes up once.
    void portalKeepsOfflineProducts_data()
    {
        QTest::addColumn<QString>("portalOn"); // the path the portal answers
        QTest::newRow("the post") << "/api/products";
        // The look-up is made only after a post was refused because the barcode is taken, so this
        // row needs another product with that barcode.
        QTest::newRow("the barcode look-up after a refusal") << "/app/v2/products";
    }
    void portalKeepsOfflineProducts()
    {
        QFETCH(QString, portalOn);
        setOnline(false);
        AddProductCubit form{bo.session};
        fill(form, QStringLiteral("أ|A|6299990013|1|2"));
        QVERIFY(saveEnds(form, form.addProduct(nullptr)));
        setOnline(true);
        // A reply with a success status whose body is not the expected JSON, as a portal's login
        // page would be.
        BackOffice::Fault portal{.kind = BackOffice::Fault::Kind::Ok2xxGarbage};
        if (portalOn == "/app/v2/products") // the product is taken by another one first
            bo->data(QStringLiteral("products")).push_back(
                Json{{"id", 990}, {"ar_name", "غيره"}, {"en_name", "Other"}, {"barcode", "6299990013"}, {"price", 1}});
        bo->failNext(QString(), portalOn, portal, 5);
        ProductsRepository::PendingUpload done = await(ProductsRepository(bo.session).uploadPending());
        QCOMPARE(done.uploaded, 0);
        // Such a page is neither an upload nor a refusal: the product stays queued and the cashier
        // is told nothing.
        QVERIFY(done.refusals.isEmpty());
        QCOMPARE(ProductsRepository(bo.session).pendingProducts().size(), 1);

        bo->clearFaults();
        // With the portal gone the rows part. In the first the post succeeds; in the second the
        // look-up finds product 990, "Other", under the barcode, which is not the kept "A", so the
        // product counts as refused.
        done = await(ProductsRepository(bo.session).uploadPending());
        if (portalOn == "/api/products") {
            QCOMPARE(done.uploaded, 1);
            QVERIFY(productWithBarcode("6299990013"));
        } else {
            // Another product holds the barcode: nothing proves the kept one
            // is ours. The cashier is told why, and it is kept with that reason.
            QCOMPARE(done.refusals.size(), 1);
            QVERIFY(done.refusals[0].contains("The barcode has already been taken."));
            // A refused product moves to a list of its own, which keeps the status, the message
            // shown to the cashier and the whole product, so that what was typed is not lost.
            QVERIFY(bo.store.getData(ProductsRepository::refusedKey).isValid());
            const Json refused = Json::parse(bo.store.getText(ProductsRepository::refusedKey).toStdString());
            QCOMPARE(refused.size(), size_t(1));
            QCOMPARE(refused[0]["status"].get<int>(), 422);
            QCOMPARE(QString::fromStdString(refused[0]["message"].get<std::string>()), done.refusals[0]);
            QCOMPARE(refused[0]["product"]["barcode"].get<std::string>(), std::string("6299990013"));
            QCOMPARE(refused[0]["product"]["en_name"].get<std::string>(), std::string("A"));
        }
        // Holds for both rows: uploaded or refused, the product has left the queue and is not sent
        // again.
        QVERIFY(ProductsRepository(bo.session).pendingProducts().isEmpty());
    }

    // The back office stored the product but its reply was lost (500, then a
    // dropped connection): the repeat is refused as "already taken", the
    // look-up finds this very product, so it counts as uploaded, with no
    // refusal, however many pages the back office's list runs to. The look-up
    // asks the list only what it takes: "limit" and "page".
    void lostReplyThenTakenCountsAsUploaded_data()
    {
        QTest::addColumn<int>("before"); // products the back office holds before it
        QTest::newRow("one page of products") << 0;
        // Makes the back office's list longer than one page, so that a look-up reading a single
        // page would not see all of it.
        QTest::newRow("more than a page of products") << ProductsRepository::pageSize + 500;
    }
    void lostReplyThenTakenCountsAsUploaded()
    {
        QFETCH(int, before);
        // A reference, so the products pushed below land in the back office itself. Their barcodes
        // run 770, 771 and so on, and never equal the one under test.
        Json &held = bo->data(QStringLiteral("products"));
        for (int n = 0; n < before; ++n)
            held.push_back(Json{{"id", 50000 + n}, {"ar_name", "صنف"}, {"en_name", "Item"},
                                {"barcode", "77" + std::to_string(n)}, {"price", 1}});
        setOnline(false);
        AddProductCubit form{bo.session};
        fill(form, QStringLiteral("كعك|Cake|6299990014|3|7"));
        QVERIFY(saveEnds(form, form.addProduct(nullptr)));
        setOnline(true);
        // Two failed runs in a row. In the first the product is stored but the answer is a 500; in
        // the second the connection drops. Each must leave the product queued, because the form's
        // side cannot tell whether it was stored.
        for (auto kind : {BackOffice::Fault::Kind::Status, BackOffice::Fault::Kind::Drop}) {
            BackOffice::Fault lost{.kind = kind, .status = 500, .body = Json{{"message", "Server Error"}}};
            // Only the 500 comes after storing, so the back office holds exactly one copy when the
            // loop ends.
            lost.afterStoring = kind == BackOffice::Fault::Kind::Status;
            bo->failNext(QStringLiteral("POST"), QStringLiteral("/api/products"), lost);
            const ProductsRepository::PendingUpload done = await(ProductsRepository(bo.session).uploadPending());
            QCOMPARE(done.uploaded, 0);
            QCOMPARE(ProductsRepository(bo.session).pendingProducts().size(), 1);
        }
        QVERIFY(productWithBarcode("6299990014"));
        // Forgets the requests made so far, so that the look-ups examined below belong to the last
        // upload.
        bo->clearRequests();
        // This post is refused since the barcode is already there; the look-up then finds the same
        // product, and the queue entry is settled as uploaded.
        const ProductsRepository::PendingUpload done = await(ProductsRepository(bo.session).uploadPending());
        QCOMPARE(done.uploaded, 1);
        QVERIFY(done.refusals.isEmpty());
        QVERIFY(ProductsRepository(bo.session).pendingProducts().isEmpty());
        QVERIFY(!bo.store.getData(ProductsRepository::refusedKey).isValid());
        int copies = 0;
        // Each comparison adds 0 or 1. A product without a barcode gives a null value, which
        // equals no string and adds nothing.
        for (const Json &p : bo->data(QStringLiteral("products")))
            copies += p.value("barcode", Json()) == "6299990014";
        QCOMPARE(copies, 1);
        const auto lookUps = bo->requestsTo(QStringLiteral("/app/v2/products"));
        QVERIFY(!lookUps.isEmpty());
        for (const auto &r : lookUps) {
            QStringList names;
            for (const auto &[name, value] : r.query.queryItems())
                names << name;
            // Compares the whole list of names in order, so an extra parameter such as a barcode
            // filter would fail here.
            QCOMPARE(names, (QStringList{QStringLiteral("limit"), QStringLiteral("page")}));
        }
    }

    // Saves twice with a valid form: first with the right taken away, then with no init data in
    // the session. Both must be refused before any state, and each with its own notice.
    void rightIsCheckedWhereTheSaveRuns()
    {
        // Works on a copy, so the change reaches the session through setInit() and not the back
        // office's data.
        Json init = bo->data(QStringLiteral("init_data"));
        init["user_settings"]["can_add_new_product"] = false;
        bo.session.setInit(Init::fromJson(init));
        AddProductCubit form{bo.session};
        fill(form, QStringLiteral("شاي|Tea|6299990005|2|3"));
        QSignalSpy states(&form, &Cubit::stateChanged);
        await(form.addProduct(nullptr));
        bo.session.setInit(std::nullopt);
        await(form.addProduct(nullptr));
        // The spy was attached before both saves, so this one zero covers them together.
        QCOMPARE(states.size(), 0);
        QVERIFY(!productWithBarcode("6299990005"));
        QCOMPARE(bo.shown.count({QStringLiteral("toast"), QStringLiteral("no_access")}), 2);
    }
};

// The moc output below belongs to the Q_OBJECT class declared in this source file, so it has to be
// compiled along with it.
QTEST_MAIN(TestAddProductCubit)
#include "tst_add_product_cubit.moc"
