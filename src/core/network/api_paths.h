#pragma once

#include <QString>

#include "base/app_settings.h"

// Endpoint addresses kept in one place; the others are written where used.
namespace ApiPaths {

inline QString url(const QString &path) { return AppSettings::current().apiServer + path; }

inline QString todaySales() { return url(QStringLiteral("/app/report-today-sales")); }
inline QString charities() { return url(QStringLiteral("/api/charities-selection")); }
inline QString version() { return url(QStringLiteral("/app/version")); }
inline QString sizes() { return url(QStringLiteral("/api/tailoring-sizes")); }
inline QString transfer() { return url(QStringLiteral("/api/change-order-table")); }
inline QString changeOrderStatus() { return url(QStringLiteral("/api/change-invoice-status")); }
inline QString tablesCategories() { return url(QStringLiteral("/api/load-sections")); }
inline QString tables() { return url(QStringLiteral("/api/load-all-tables")); }
inline QString openShift() { return url(QStringLiteral("/app/shift")); }
inline QString closeShift() { return url(QStringLiteral("/app/close-shift")); }
inline QString confirmOrder() { return url(QStringLiteral("/api/confirm-new-menu-order")); }
inline QString deleteTable(qint64 tableId) { return url(QStringLiteral("/api/menu-tables/empty-table/%1").arg(tableId)); }
inline QString cancelOrder(const QString &orderId) { return url(QStringLiteral("/api/cancel-order/") + orderId); }
inline QString updateCustomer(qint64 customerId) { return url(QStringLiteral("/api/customers/%1").arg(customerId)); }

} // namespace ApiPaths
