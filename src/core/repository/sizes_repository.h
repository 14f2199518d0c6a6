#pragma once

#include <QFuture>
#include <QList>
#include <optional>

#include "core/dto/tailoring/size_dto.h"
#include "core/model/tailoring/size.h"

class ApiClient;

// Lists, saves and deletes customers' measurement sets on the back office
// ("/api/tailoring-sizes") through the REST client it is given. No state; the three operations never fail:
// whatever goes wrong gives an empty list or false (and is logged), and the
// state holder tells the cashier.
class SizesRepository
{
public:
    explicit SizesRepository(ApiClient &api) : _api(&api) {}

    // The customer's sets from the reply's "data", whatever the status; an
    // absent "data" gives none. A reply that cannot be read gives none.
    QFuture<QList<Size>> getSizes(qint64 customerId) const;
    // POST for a new set, the update verb on ".../<id>" for an existing one.
    // True only for status 200.
    QFuture<bool> setSizes(const SizeDTO &size, std::optional<qint64> id = std::nullopt) const;
    // DELETE ".../<id>"; true only for status 200.
    QFuture<bool> removeSize(qint64 id) const;

private:
    ApiClient *_api;
};
