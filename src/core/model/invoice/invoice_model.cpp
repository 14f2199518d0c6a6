/*
 * Checks the back office's invoice reply against a tree of schemas and serves its values through
 * typed accessors. A record's fromJson runs readWith, which descends through the nested schemas
 * and yields a normalised JSON object that the record keeps. Accessors then look up keys in that
 * object, and those for nested records build a new record from the part below the key. A value of
 * the wrong kind anywhere in the tree therefore fails the outermost fromJson, before any accessor
 * is called. Store, Invoice and Payments here belong to this namespace and are not the global
 * structs of those names.
 */
#include "core/model/invoice/invoice_model.h"

#include <vector>

namespace invoice_model {

namespace {

// The kinds of the reply's keys.
enum class Kind {
    Int,     // an integer
    Number,  // integer or real, kept as given
    Text,    // a text
    Value,   // any JSON value, kept unconverted
    Price,   // a real; an integer becomes a real, absent gives 0.0
    QrText,  // a text of which only the part after the last "," is kept
    Object,  // a nested record, written only when present
    List,    // a list of nested records, written only when present
    RawList, // a JSON list kept as decoded, written only when present
};

// Field points to a Schema and Schema holds Fields, so one of them has to be declared first.
struct Schema;
struct Field
{
    const char *key;
    Kind kind;
    // Must be set for Object and List, whose branches in readField follow it without a test. It is
    // a plain pointer to a schema with static lifetime and owns nothing.
    const Schema *child = nullptr;
};
struct Schema
{
    // Names the record in error messages, so it is worded to fit after "of".
    const char *what;
    std::vector<Field> fields;
};

// Never returns, which lets the callers go on with the value as checked. A text in the reply's
// "status" gives: data format error: "status" of the invoice reply should be an integer, got
// string. The message names the record but not its place in a list.
[[noreturn]] void wrongKind(const Schema &s, const char *key, const char *expected, const Json &value)
{
    throw DataFormatError(std::string("data format error: \"") + key + "\" of " + s.what + " should be " + expected
                          + ", got " + value.type_name());
}

// Declared ahead because readField and readWith call each other, one level deeper for each nested
// record.
Json readWith(const Schema &schema, const Json &in);

// Expects a value that is not null: readWith sorts nulls out first, and a null given to
// Kind::Text, for one, would throw. Each kind either returns the value to keep or throws through
// wrongKind.
Json readField(const Schema &s, const Field &f, const Json &v)
{
    switch (f.kind) {
    case Kind::Int:
        // Strict about the form: 5 passes, while 5.0 is a real and "5" a text, and both throw.
        if (!v.is_number_integer())
            wrongKind(s, f.key, "an integer", v);
        return v;
    case Kind::Number:
        if (!v.is_number())
            wrongKind(s, f.key, "a number", v);
        return v;
    case Kind::Text:
        if (!v.is_string())
            wrongKind(s, f.key, "a text", v);
        return v;
    case Kind::Value:
        // Kept without a check, for keys that may come in more than one form; whoever reads them
        // has to look at the kind.
        return v;
    case Kind::Price:
        if (!v.is_number())
            wrongKind(s, f.key, "a number", v);
        // The conversion makes 12 into 12.0, so that the kept value is a real whichever form
        // arrived.
        return v.get<double>();
    case Kind::QrText: {
        if (!v.is_string())
            wrongKind(s, f.key, "a text", v);
        // A reference, so the text is not copied just to be searched. Cutting at a byte position
        // cannot split a character, since in UTF-8 the comma's byte never occurs inside a longer
        // one.
        const std::string &t = v.get_ref<const std::string &>();
        const auto comma = t.rfind(',');
        return comma == std::string::npos ? t : t.substr(comma + 1);
    }
    case Kind::Object:
        if (!v.is_object())
            wrongKind(s, f.key, "an object", v);
        // The child's keys are checked and normalised here as well, so an error inside it names
        // the child's record, not this one.
        return readWith(*f.child, v);
    case Kind::List: {
        if (!v.is_array())
            wrongKind(s, f.key, "a list", v);
        // Begun as an array so that an empty list is kept as [], apart from a missing one, which
        // gets no key at all.
        Json out = Json::array();
        for (const Json &e : v)
            out.push_back(readWith(*f.child, e));
        return out;
    }
    case Kind::RawList:
        // Only the outer list is checked; its entries may be of any kind.
        if (!v.is_array())
            wrongKind(s, f.key, "a list", v);
        return v;
    }
    // Every kind above returns or throws, so this is reached only by a value outside the
    // enumeration.
    return nullptr;
}

// Walks the schema, not the input: a key the schema does not list is dropped without an error, and
// a value to be kept needs an entry in its schema. For an invoice line, {"price": 12, "count":
// null} gives "price" 12.0 and "count" null, adds "barcode" and the other simple keys as null, and
// writes no "images".
Json readWith(const Schema &schema, const Json &in)
{
    JsonRead::requireObject(in, schema.what);
    Json out = Json::object();
    for (const Field &f : schema.fields) {
        const auto it = in.find(f.key);
        // An explicit null counts as missing, so no kind has to deal with null itself.
        const bool present = it != in.end() && !it->is_null();
        // For these kinds a missing value leaves no key. nested and nestedList rely on this: a key
        // they find holds an object or a list, never null.
        const bool writtenOnlyWhenPresent = f.kind == Kind::Object || f.kind == Kind::List || f.kind == Kind::RawList;
        if (present)
            out[f.key] = readField(schema, f, *it);
        else if (f.kind == Kind::Price)
            out[f.key] = 0.0;
        else if (!writtenOnlyWhenPresent)
            out[f.key] = nullptr;
    }
    return out;
}

// Child schemas stand before their parents, which take their address. The schemas hold vectors and
// are built at program start, so a reader run from another unit's static initialiser might find
// them not yet built.
const Schema kTaxSettings{"tax settings", {{"type", Kind::Text}, {"rate", Kind::Value}}};

// "size" is expected as a text; a number there fails the whole reply.
const Schema kImages{"an image",
                     {{"id", Kind::Int},
                      {"type", Kind::Text},
                      {"file_name", Kind::Text},
                      {"size", Kind::Text},
                      {"created_at", Kind::Text},
                      {"url", Kind::Text},
                      {"pos_url", Kind::Text}}};

// "price" is a plain value here, unlike the line's own price: it is neither converted nor given a
// default, and a missing one reads as null.
const Schema kProductOptions{"a chosen option",
                             {{"ar_text", Kind::Text},
                              {"en_text", Kind::Value},
                              {"price_type", Kind::Text},
                              {"price", Kind::Value},
                              {"price_calc_type", Kind::Value},
                              {"option_name", Kind::Text}}};

// The only schema with a Price key. "image" and "pos_image" are texts while "url_image" is an
// integer, so the kinds cannot be told from the names.
const Schema kProducts{"an invoice line",
                       {{"count", Kind::Number},
                        {"product_id", Kind::Int},
                        {"name", Kind::Text},
                        {"text", Kind::Text},
                        {"tax_status", Kind::Int},
                        {"id", Kind::Int},
                        {"cost", Kind::Value},
                        {"barcode", Kind::Text},
                        {"ar_name", Kind::Text},
                        {"en_name", Kind::Text},
                        {"type_id", Kind::Int},
                        {"average_cost", Kind::Value},
                        {"note_on_order", Kind::Value},
                        {"tax", Kind::Number},
                        {"tax_type", Kind::Int},
                        {"invoice_id", Kind::Int},
                        {"product_options", Kind::List, &kProductOptions},
                        {"price", Kind::Price},
                        {"site_price", Kind::Value},
                        {"image", Kind::Text},
                        {"grocery", Kind::Value},
                        {"url_image", Kind::Int},
                        {"selected_unit_id", Kind::Value},
                        {"unit_id", Kind::Value},
                        {"inv_prod_id", Kind::Int},
                        {"selling_price", Kind::Value},
                        {"returned_item_id", Kind::Value},
                        {"no_discount", Kind::Int},
                        {"props", Kind::Value},
                        {"default_price", Kind::Value},
                        {"full_description", Kind::Value},
                        {"default_discount_price", Kind::Value},
                        {"rate", Kind::Number},
                        {"description", Kind::Value},
                        {"tax_settings", Kind::Object, &kTaxSettings},
                        {"sub_title", Kind::Value},
                        {"promotional_title", Kind::Value},
                        {"images", Kind::List, &kImages},
                        {"pos_image", Kind::Text},
                        {"group", Kind::RawList},
                        {"unit", Kind::Value},
                        {"units", Kind::RawList},
                        {"cards", Kind::RawList}}};

// "name" and "ar_name" must be texts when given, while "en_name" may be of any kind.
const Schema kPaymentBy{"a payer",
                        {{"id", Kind::Int},
                         {"ar_name", Kind::Text},
                         {"en_name", Kind::Value},
                         {"name", Kind::Text},
                         {"image", Kind::Text},
                         {"banner", Kind::Text},
                         {"gender_name", Kind::Text},
                         {"remaining_tickets_count", Kind::Int},
                         {"have_valid_contract", Kind::Int}}};

// "payment_by" is a nested record and leaves no key when missing; "account" is kept as received
// and becomes null.
const Schema kPayments{"an invoice payment",
                       {{"amount", Kind::Number},
                        {"created_at", Kind::Text},
                        {"name", Kind::Text},
                        {"ar_name", Kind::Text},
                        {"en_name", Kind::Text},
                        {"payment_id", Kind::Int},
                        {"payment_by", Kind::Object, &kPaymentBy},
                        {"method_id", Kind::Int},
                        {"account_id", Kind::Int},
                        {"id", Kind::Int},
                        {"image", Kind::Text},
                        {"account", Kind::Value}}};

// Every entry is an integer or null after reading; a number sent as a text is refused.
const Schema kAccounts{"the store's accounts",
                       {{"store", Kind::Int},
                        {"box", Kind::Int},
                        {"sales", Kind::Int},
                        {"input_tax", Kind::Int},
                        {"output_tax", Kind::Int},
                        {"allow_discount", Kind::Int},
                        {"earned_discount", Kind::Int},
                        {"return_seals", Kind::Int},
                        {"seals_cost", Kind::Int},
                        {"customers", Kind::Int}}};

// Only the id is checked; the name and address pass in whatever form they come.
const Schema kCompany{"a company", {{"id", Kind::Int}, {"name", Kind::Value}, {"address", Kind::Value}}};

// The addresses, phone, tax number and commercial number are kept unconverted, so Record::text
// gives nothing for one that came as a number; value shows it as received.
const Schema kStore{"a store",
                    {{"accounts", Kind::Object, &kAccounts},
                     {"id", Kind::Int},
                     {"name", Kind::Text},
                     {"ar_name", Kind::Text},
                     {"en_name", Kind::Text},
                     {"shortcut", Kind::Text},
                     {"pos_logo", Kind::Text},
                     {"logo", Kind::Text},
                     {"company_id", Kind::Int},
                     {"ar_address", Kind::Value},
                     {"en_address", Kind::Value},
                     {"seal_image", Kind::Text},
                     {"store_mobile", Kind::Text},
                     {"store_phone", Kind::Value},
                     {"tax_number", Kind::Value},
                     {"commercial_num", Kind::Value},
                     {"address", Kind::Value},
                     {"company", Kind::Object, &kCompany}}};

// "tax_rate" must be an integer: 15 passes, 15.5 fails the reply. Amounts are of kind Number and
// keep the form they came in, so 100 stays an integer until an accessor such as subTotal converts
// it.
const Schema kInvoice{"the stored invoice",
                      {{"customer_id", Kind::Int},
                       {"coupon_id", Kind::Value},
                       {"sub_total", Kind::Number},
                       {"total", Kind::Number},
                       {"wanted_amount", Kind::Number},
                       {"tax", Kind::Number},
                       {"tax_rate", Kind::Int},
                       {"discount", Kind::Number},
                       {"discount_rate", Kind::Number},
                       {"shift_id", Kind::Int},
                       {"payment_status", Kind::Int},
                       {"employee_note", Kind::Value},
                       {"type", Kind::Text},
                       {"coming_from", Kind::Text},
                       {"invoice_date", Kind::Text},
                       {"invoice_no", Kind::Text},
                       {"remaining", Kind::Number},
                       {"site_id", Kind::Int},
                       {"employee_id", Kind::Int},
                       {"store_id", Kind::Int},
                       {"status", Kind::Int},
                       {"currency_rate", Kind::Number},
                       {"uuid", Kind::Text},
                       {"updated_at", Kind::Text},
                       {"created_at", Kind::Text},
                       {"id", Kind::Int},
                       {"url", Kind::Text},
                       {"order_date", Kind::Text},
                       {"full_total", Kind::Number},
                       {"created_at_time", Kind::Text},
                       {"order_status", Kind::Text},
                       {"order_payment_status", Kind::Text},
                       {"new_qr", Kind::QrText},
                       {"products", Kind::List, &kProducts},
                       {"store", Kind::Object, &kStore},
                       {"payments", Kind::List, &kPayments}}};

// The root of the tree. "invoice" may be missing or null, and invoice() then returns none while
// the other keys can still be read.
const Schema kInvoiceModel{"the invoice reply",
                           {{"site_id", Kind::Int},
                            {"status", Kind::Int},
                            {"currency", Kind::Text},
                            {"currency_session", Kind::Value},
                            {"errors", Kind::Value},
                            {"message", Kind::Text},
                            {"invoice", Kind::Object, &kInvoice}}};

// Nested values were checked when the whole reply was read.
template <typename T>
std::optional<T> nested(const Json &json, const char *key)
{
    // fromJson runs the schema over this part a second time. That changes nothing: nulls count as
    // missing and are written as null again, a price is already a real, and a QR text has no comma
    // left to cut at.
    const auto it = json.find(key);
    if (it == json.end())
        return std::nullopt;
    return T::fromJson(*it);
}

template <typename T>
std::optional<QList<T>> nestedList(const Json &json, const char *key)
{
    // None means the key was missing; an empty list means it was there without entries. Each call
    // builds all the records anew, so a caller that loops should keep the result.
    const auto it = json.find(key);
    if (it == json.end())
        return std::nullopt;
    QList<T> out;
    for (const Json &e : *it)
        out.append(T::fromJson(e));
    return out;
}

std::optional<double> asReal(const std::optional<JsonNumber> &n)
{
    // Gives up the integer or real form that JsonNumber keeps; number() still returns it for a
    // caller that needs it.
    return n ? std::optional<double>(n->value()) : std::nullopt;
}

} // namespace

Json Record::value(const char *key) const
{
    // A key that is missing and one that holds null both come back as null, so a misspelt key
    // looks like a missing value. The result is a copy, and changing it leaves the record as it
    // was.
    const auto it = _json.find(key);
    return it == _json.end() ? Json(nullptr) : *it;
}

std::optional<QString> Record::text(const char *key) const
{
    const Json v = value(key);
    // A value of another kind gives none and does not throw, which matters for the keys kept
    // unconverted: a phone received as 123 is no text here.
    return v.is_string() ? std::optional<QString>(toQString(v)) : std::nullopt;
}

std::optional<qint64> Record::integer(const char *key) const
{
    const Json v = value(key);
    // A real gives none even when it is whole: 5.0 is not taken as 5.
    return v.is_number_integer() ? std::optional<qint64>(v.get<qint64>()) : std::nullopt;
}

std::optional<JsonNumber> Record::number(const char *key) const
{
    const Json v = value(key);
    // Accepts integers and reals alike; a number sent as a text gives none.
    return v.is_number() ? std::optional<JsonNumber>(JsonNumber::of(v)) : std::nullopt;
}

// Each record's reader: the schema check, then the normalised keys are kept.
#define INVOICE_MODEL_READER(Type, schema)                                                                           \
    Type Type::fromJson(const Json &j)                                                                               \
    {                                                                                                                \
        Type r;                                                                                                      \
        r._json = readWith(schema, j);                                                                               \
        return r;                                                                                                    \
    }

// Each type must be paired with its own schema: a wrong pair still compiles, and would check the
// wrong keys. If readWith throws, the record under construction is dropped, so no half-read one
// gets out.
INVOICE_MODEL_READER(TaxSettings, kTaxSettings)
INVOICE_MODEL_READER(Images, kImages)
INVOICE_MODEL_READER(ProductOptions, kProductOptions)
INVOICE_MODEL_READER(Products, kProducts)
INVOICE_MODEL_READER(PaymentBy, kPaymentBy)
INVOICE_MODEL_READER(Payments, kPayments)
INVOICE_MODEL_READER(Accounts, kAccounts)
INVOICE_MODEL_READER(Company, kCompany)
INVOICE_MODEL_READER(Store, kStore)
INVOICE_MODEL_READER(Invoice, kInvoice)
INVOICE_MODEL_READER(InvoiceModel, kInvoiceModel)

#undef INVOICE_MODEL_READER

double Products::price() const
{
    // Needs no test for null because the schema read puts a real here in every case, 0.0 when the
    // price is missing. It holds only for a record made by fromJson; on null, get<double> would
    // throw.
    return value("price").get<double>();
}

std::optional<QList<ProductOptions>> Products::productOptions() const
{
    // The key has to match a List entry in the record's schema. One that does not would give none
    // without an error.
    return nestedList<ProductOptions>(_json, "product_options");
}

std::optional<QList<Images>> Products::images() const { return nestedList<Images>(_json, "images"); }
std::optional<TaxSettings> Products::taxSettings() const { return nested<TaxSettings>(_json, "tax_settings"); }
std::optional<PaymentBy> Payments::paymentBy() const { return nested<PaymentBy>(_json, "payment_by"); }
std::optional<Accounts> Store::accounts() const { return nested<Accounts>(_json, "accounts"); }
std::optional<Company> Store::company() const { return nested<Company>(_json, "company"); }

// A missing amount stays none here and does not become 0.0, unlike the price of a line, so the
// caller decides what it stands for.
std::optional<double> Invoice::subTotal() const { return asReal(number("sub_total")); }
std::optional<double> Invoice::fullTotal() const { return asReal(number("full_total")); }
std::optional<double> Invoice::wantedAmount() const { return asReal(number("wanted_amount")); }
std::optional<double> Invoice::discount() const { return asReal(number("discount")); }
// Rebuilds every line with its options, images and tax settings checked once more, which makes
// this costlier than a plain getter.
std::optional<QList<Products>> Invoice::products() const { return nestedList<Products>(_json, "products"); }
std::optional<Store> Invoice::store() const { return nested<Store>(_json, "store"); }
std::optional<QList<Payments>> Invoice::payments() const { return nestedList<Payments>(_json, "payments"); }

// The way into the tree: products, store and payments are reached from the record returned here,
// which holds its own copy and can outlive the reply.
std::optional<Invoice> InvoiceModel::invoice() const { return nested<Invoice>(_json, "invoice"); }

} // namespace invoice_model
