#pragma once

#include <QString>
#include <optional>

#include "core/model/user_model.h"

class LocalStore;

// The caches that belong to one store site (the catalogue, its categories,
// the customers, tables, charities and the day's report) and which site
// they belong to, so a restart opens on them for that site's cashier and a
// cashier of another site never sees them.
namespace SiteData {

// int: the site the stored caches belong to.
inline const QString siteKey = QStringLiteral("data_site");

// Whether the stored caches belong to this session's site. Caches kept
// before their site was noted are taken as the kept session's own.
bool belongsTo(LocalStore &store, const std::optional<UserModel> &session);
// A session is in force: when the caches belong to another site they are
// dropped (sales waiting for upload are no cache and stay), and the
// session's site is noted.
void takeOver(LocalStore &store, const UserModel &session);

} // namespace SiteData
