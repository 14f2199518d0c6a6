/*
 * Keeps printer addresses as a JSON list in the local store and reads a second value, an object
 * from address to category. Both are loaded through storedJson. A change to the list reads it
 * whole, edits the copy and writes it whole, so a damaged list throws before it can be
 * overwritten.
 */
#include "core/model/safe_json.h"
#include "core/repository/printers_repo.h"

#include "core/model/json_reader.h"
#include "core/repository/local_store.h"
#include "core/repository/storage_keys.h"

namespace {

std::optional<Json> storedJson(LocalStore &store, const QString &key)
{
    if (!store.getData(key).isValid())
        return std::nullopt;
    const QString text = store.getText(key);
    Json value = SafeJson::parse(text);
    // Text that does not parse shows up as a discarded value, which is turned into an exception
    // here.
    if (value.is_discarded())
        throw DataFormatError("stored " + key.toStdString() + " is not JSON");
    return value;
}

QStringList readAddresses(const Json &list)
{
    if (list.is_null())
        return {};
    JsonRead::requireArray(list, "network_printers");
    QStringList addresses;
    for (const Json &entry : list) {
        if (!entry.is_string())
            throw DataFormatError("network_printers holds a value that is not a text");
        addresses << QString::fromStdString(entry.get<std::string>());
    }
    return addresses;
}

} // namespace

QStringList PrintersRepo::getNetworkPrinter() const
{
    const auto stored = storedJson(*_store, StorageKeys::networkPrinters);
    return stored ? readAddresses(*stored) : QStringList{};
}

bool PrintersRepo::store(const QStringList &addresses) const
{
    Json list = Json::array();
    for (const QString &address : addresses)
        list.push_back(address.toStdString());
    return _store->saveData(StorageKeys::networkPrinters, QString::fromStdString(list.dump()));
}

bool PrintersRepo::saveNetworkPrinter(const QString &address) const
{
    QStringList addresses = getNetworkPrinter();
    addresses << address;
    return store(addresses);
}

bool PrintersRepo::removeNetworkPrinter(const QString &ip) const
{
    // Read directly, not through getNetworkPrinter, to tell an absent key from an empty list.
    const auto stored = storedJson(*_store, StorageKeys::networkPrinters);
    if (!stored)
        return true;
    QStringList addresses = readAddresses(*stored);
    // With ip "a", both "a" and "a:9100" go; passing "a:9100" removes nothing, as the compared
    // part holds no colon.
    addresses.removeIf([&ip](const QString &entry) { return entry.section(QLatin1Char(':'), 0, 0) == ip; });
    return store(addresses);
}

QMap<QString, std::optional<qint64>> PrintersRepo::getPrintersCatID() const
{
    const auto stored = storedJson(*_store, StorageKeys::printersCatId);
    QMap<QString, std::optional<qint64>> assignment;
    if (!stored)
        return assignment;
    // A stored null is refused here, while readAddresses takes it as empty.
    JsonRead::requireObject(*stored, "printers_cat_id");
    // A null id keeps its printer in the map, with no category.
    for (auto it = stored->begin(); it != stored->end(); ++it)
        assignment.insert(QString::fromStdString(it.key()), JsonRead::optInt(*stored, it.key().c_str()));
    return assignment;
}
