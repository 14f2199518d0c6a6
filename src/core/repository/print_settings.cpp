/*
 * Translates the printing choices between their typed form and the plain values kept in the local
 * store. Nothing is cached here: each getter asks the store again, and each save passes back the
 * store's own success flag. Only the switches are checked for their form.
 */
#include "core/repository/print_settings.h"

#include <QStringList>

#include "base/log.h"
#include "core/model/json_number.h"
#include "core/model/json_reader.h"
#include "core/repository/local_store.h"
#include "core/repository/storage_keys.h"

QList<bool> PrintSettings::getInvoiceSettings()
{
    const QString text = _store.getText(StorageKeys::invoiceSettings, QStringLiteral("[]"));
    const Json list = JsonRead::parseText(text, "the invoice settings");
    JsonRead::requireArray(list, "the invoice settings");
    QList<bool> switches;
    for (const Json &e : list) {
        // One entry of another kind, such as 1 or null, rejects the whole list: skipping it would
        // shift every later switch to a wrong index.
        if (!e.is_boolean())
            JsonRead::detail::wrongKind("invoice_settings", "a list of booleans", e);
        switches.append(e.get<bool>());
    }
    // Readers index the list up to 13: it always has the 14 entries.
    switches.resize(StorageKeys::Defaults::invoiceSettingsCount, false);
    return switches;
}

bool PrintSettings::saveInvoiceSettings(const QList<bool> &switches)
{
    QStringList parts;
    // Spelled out as JSON words, since getInvoiceSettings parses this text again and takes nothing
    // but booleans.
    for (bool on : switches)
        parts.append(on ? QStringLiteral("true") : QStringLiteral("false"));
    return _store.saveData(StorageKeys::invoiceSettings,
                           QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

PaperSize PrintSettings::getPaperSize() const
{
    const qint64 stored = _store.getInt(StorageKeys::paperSize, StorageKeys::Defaults::paperSize);
    qCDebug(lcStore) << "paper size:" << stored;
    if (stored == 0)
        return PaperSize::a4;
    if (stored == 3)
        return PaperSize::mm80;
    // The 1 written by storedPaperSize ends here, as would a stored 2.
    return PaperSize::mm58;
}

// The reverse of getPaperSize; change both together, or a saved size reads back as another.
qint64 PrintSettings::storedPaperSize(PaperSize size)
{
    switch (size) {
    case PaperSize::a4: return 0;
    case PaperSize::mm80: return 3;
    case PaperSize::mm58: break;
    }
    return 1;
}

bool PrintSettings::savePaperSize(PaperSize size)
{
    return _store.saveData(StorageKeys::paperSize, QVariant::fromValue<qint64>(storedPaperSize(size)));
}

qint64 PrintSettings::getPrintCount() const
{
    return _store.getInt(StorageKeys::printCount, StorageKeys::Defaults::printCount);
}

bool PrintSettings::savePrintCount(qint64 copies)
{
    return _store.saveData(StorageKeys::printCount, QVariant::fromValue<qint64>(copies));
}
