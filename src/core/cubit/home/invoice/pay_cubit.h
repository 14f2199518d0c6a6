#pragma once

#include <QFuture>
#include <QString>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/model/init/init.h"

// The checkout state holder. For now it holds the store's start-up data and
// loads it; the checkout itself joins it later.
//
// States: "PayInitial", "GetInitLoading", "GetInitSuccess", "GetInitFailed".
class PayCubit : public Cubit
{
    Q_OBJECT
public:
    static inline const QString invoiceNumberKey = QStringLiteral("invoice_number");
    static inline const QString invoiceSettingsKey = QStringLiteral("invoice_settings");
    static inline const QString printCountKey = QStringLiteral("print_count");
    static inline const QString offlineQueueKey = QStringLiteral("invoice");

    explicit PayCubit(QObject *parent = nullptr);

    // Loads the start-up data from the back office: on success it becomes
    // this holder's and the process's start-up data, is cached, the store
    // logo is fetched and the local invoice number, switches and copy count
    // take the back office's values. On failure (GetInitFailed) nothing held
    // or cached changes and errorMessage() tells why. Completes after the
    // final state.
    QFuture<void> getInitData();
    // Takes the cached start-up data when `same` and it was loaded for the
    // signed-in user; otherwise loads it from the back office.
    QFuture<void> loadInitData(bool same);

    const std::optional<Init> &initData() const { return _init; }
    // The text of the last failure, for the error dialog.
    const QString &errorMessage() const { return _errorMessage; }

private:
    void applyServerInit(const Init &init);
    void storeInvoiceNumber(const QString &serverNumber);

    std::optional<Init> _init;
    QString _errorMessage;
};
