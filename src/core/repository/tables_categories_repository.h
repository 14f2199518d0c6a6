#pragma once

#include <QFuture>
#include <QList>
#include <optional>

#include "core/model/tables/section.h"

class LocalStore;
class Session;

// The sections of the store's tables, cached under "tablesCategories".
class TablesCategoriesRepository
{
public:
    // The sections of the back office, stored; an empty list on any failed
    // call or refused status (no notice). A section of the wrong form fails
    // the future with DataFormatError. A reply arriving once `owner` (the
    // session when none) is gone stores nothing.
    static QFuture<QList<Section>> getTablesCategories(Session &session, QObject *owner = nullptr);
    static void saveTablesCategories(LocalStore &store, const QList<Section> &sections);
    // None when nothing or an empty list is stored; throws DataFormatError
    // when the stored list cannot be read.
    static std::optional<QList<Section>> getCachedTablesCategories(LocalStore &store);
};
