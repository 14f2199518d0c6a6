/*
 * Reflects a request's method, query, headers and raw body back as JSON through one handler shared
 * by four HTTP methods.
 */
#include "back_office.h"

// "/test/echo": answers with what it received, under the status given by the
// "status" query item. The REST client's own tests use it.
void registerTestRoutes(BackOffice &bo)
{
    const auto echo = [](BackOffice &, const BackOffice::Request &r) {
        BackOffice::Json headers = BackOffice::Json::object();
        for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it)
            headers[it.key().toStdString()] = it.value().toStdString();
        BackOffice::Json query = BackOffice::Json::object();
        // Names and values are percent-decoded, so "a%20b" is reported as "a b". When a name is
        // repeated, the last value replaces the earlier ones.
        for (const auto &item : r.query.queryItems(QUrl::FullyDecoded))
            query[item.first.toStdString()] = item.second.toStdString();
        // Without a "status" item the reply is 200; text that is not a number converts to 0 and is
        // used as it is.
        const int status = r.query.hasQueryItem(QStringLiteral("status"))
                               ? r.query.queryItemValue(QStringLiteral("status")).toInt()
                               : 200;
        return BackOffice::Response{status,
                                    {{"method", r.method.toStdString()},
                                     {"query", query},
                                     {"headers", headers},
                                     {"body", r.body.toStdString()}},
                                    {}};
    };
    for (const char *method : {"GET", "POST", "PUT", "DELETE"})
        bo.route(QString::fromLatin1(method), QStringLiteral("/test/echo"), echo, false);
}
