#pragma once

#include <QString>

// Endpoint paths kept in one place; the others are written where used. A
// path is called on the server of the client that sends it (ApiClient).
namespace ApiPaths {

inline QString todaySales() { return QStringLiteral("/app/report-today-sales"); }
inline QString charities() { return QStringLiteral("/api/charities-selection"); }
inline QString version() { return QStringLiteral("/app/version"); }
inline QString sizes() { return QStringLiteral("/api/tailoring-sizes"); }
inline QString transfer() { return QStringLiteral("/api/change-order-table"); }
inline QString changeOrderStatus() { return QStringLiteral("/api/change-invoice-status"); }
inline QString tablesCategories() { return QStringLiteral("/api/load-sections"); }
inline QString tables() { return QStringLiteral("/api/load-all-tables"); }
inline QString openShift() { return QStringLiteral("/app/shift"); }
inline QString closeShift() { return QStringLiteral("/app/close-shift"); }
inline QString confirmOrder() { return QStringLiteral("/api/confirm-new-menu-order"); }
inline QString deleteTable(qint64 tableId) { return QStringLiteral("/api/menu-tables/empty-table/%1").arg(tableId); }
inline QString cancelOrder(const QString &orderId) { return QStringLiteral("/api/cancel-order/") + orderId; }
inline QString updateCustomer(qint64 customerId) { return QStringLiteral("/api/customers/%1").arg(customerId); }

} // namespace ApiPaths
