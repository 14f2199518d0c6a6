/*
 * Reads the totals of a shift and its list of payment methods from JSON, and writes them back. The
 * seven totals fall back to zero when absent, whereas the list stays optional, and its entries are
 * converted by Methods.
 */
#include "core/model/today_sales/today_sales.h"

#include "base/log.h"

using namespace JsonRead;

namespace {
// As absence becomes 0.0, a total missing from the input is written back as an explicit zero.
Money total(const Json &j, const char *key)
{
    return Money::of(optNumber(j, key).value_or(0.0));
}
} // namespace

Sales Sales::fromJson(const Json &j)
{
    requireObject(j, "the shift's totals");
    // The text is built only when debug output of this category is enabled.
    qCDebug(lcStore).noquote() << "shift totals received:" << QString::fromStdString(j.dump());
    Sales s;
    s.openCash = total(j, "open_cash");
    s.cashSales = total(j, "cashSales");
    s.totalSales = total(j, "totalSales");
    s.returnTotalSales = total(j, "returnTotalSales");
    s.totalCashBox = total(j, "totalCashBox");
    s.salesFutures = total(j, "salesFutures");
    s.cashExpenses = total(j, "cashExpenses");
    if (const Json *list = optArray(j, "methods")) {
        QList<Methods> methods;
        for (const Json &m : *list)
            methods.append(Methods::fromJson(m));
        s.methods = std::move(methods);
    }
    return s;
}

Json Sales::toJson() const
{
    Json j = Json::object();
    j["open_cash"] = openCash.toDouble();
    j["cashSales"] = cashSales.toDouble();
    j["totalSales"] = totalSales.toDouble();
    j["returnTotalSales"] = returnTotalSales.toDouble();
    j["totalCashBox"] = totalCashBox.toDouble();
    j["salesFutures"] = salesFutures.toDouble();
    j["cashExpenses"] = cashExpenses.toDouble();
    // An unset list leaves the key out, while an empty one is written as an empty array.
    if (methods) {
        Json list = Json::array();
        for (const Methods &m : *methods)
            list.push_back(m.toJson());
        j["methods"] = std::move(list);
    }
    return j;
}

bool Sales::operator==(const Sales &) const = default;
