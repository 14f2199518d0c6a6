#include "back_office.h"

// "/app/version": the newest client version the back office offers.
void registerVersionRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/version"),
             [](BackOffice &b, const BackOffice::Request &) {
                 return BackOffice::Response{200, b.data(QStringLiteral("version")), {}};
             },
             false);
}
