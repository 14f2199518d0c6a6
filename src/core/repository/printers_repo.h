#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class LocalStore;

// The network printers typed in by hand ("network_printers": a JSON list of
// "ip" or "ip:port" texts) and the printer-to-category assignment of kitchen
// tickets ("printers_cat_id": a JSON object from printer address to category
// id, null while none is chosen). A stored value that is not of that form
// throws DataFormatError (or StorageError for a value that is not a text);
// nothing is repaired.
class PrintersRepo
{
public:
    explicit PrintersRepo(LocalStore &store) : _store(&store) {}

    // The stored addresses; empty when the key is absent or holds null.
    QStringList getNetworkPrinter() const;
    // Appends the address (an address already there is appended again).
    // Returns whether the store took the list.
    bool saveNetworkPrinter(const QString &address) const;
    // Removes every entry whose text before its first colon is the IP
    // address, so "ip" and "ip:port" both go. Without a stored list nothing
    // is written. Returns whether the store took the list (true when there
    // was nothing to write).
    bool removeNetworkPrinter(const QString &ip) const;
    // The stored assignment; empty when the key is absent.
    QMap<QString, std::optional<qint64>> getPrintersCatID() const;

private:
    bool store(const QStringList &addresses) const;

    LocalStore *_store;
};
