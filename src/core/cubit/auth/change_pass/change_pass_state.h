#pragma once

#include <QString>

// The states of the password change (names only; they carry no data).
namespace ChangePassState {
inline const QString initial = QStringLiteral("ChangePassInitial");
inline const QString loading = QStringLiteral("ChangeLoading");
inline const QString failed = QStringLiteral("ChangeFailed");
inline const QString success = QStringLiteral("ChangeSuccess");
} // namespace ChangePassState
