/*
 * Keeps the chosen printer as one JSON object in the local store and builds it again from there.
 * Both functions must agree on the keys and the two kind words. recall checks each value's type
 * before using it, since the stored text may be damaged.
 */
#include "core/cubit/home/invoice/printers/chosen_printer.h"

#include "core/model/safe_json.h"
#include "core/repository/local_store.h"
#include "core/repository/storage_keys.h"
#include "base/log.h"

namespace ChosenPrinter {

void remember(LocalStore &store, const POSPrinter &printer)
{
    Json j;
    // Any kind but network is stored as "spooler" and comes back as a USBPrinter.
    j["kind"] = printer.kind() == POSPrinter::Kind::network ? "network" : "spooler";
    if (printer.id)
        j["id"] = printer.id->toStdString();
    if (printer.name)
        j["name"] = printer.name->toStdString();
    if (printer.address)
        j["address"] = printer.address->toStdString();
    if (printer.port)
        j["port"] = *printer.port;
    if (!store.saveJson(StorageKeys::chosenPrinter, j))
        qCWarning(lcPrinting) << "the chosen printer could not be stored";
}

POSPrinterPtr recall(LocalStore &store)
{
    QString text;
    try {
        text = store.getText(StorageKeys::chosenPrinter);
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "the stored printer is unreadable:" << e.what();
    }
    if (text.isEmpty())
        return nullptr;
    const Json j = SafeJson::parse(text);
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string())
        return nullptr;
    // A missing key and a value that is no string both read as unset.
    const auto textOf = [&j](const char *key) -> std::optional<QString> {
        if (!j.contains(key) || !j[key].is_string())
            return std::nullopt;
        return QString::fromStdString(j[key].get<std::string>());
    };
    POSPrinterPtr printer;
    if (j["kind"] == "network")
        printer = std::make_shared<NetWorkPrinter>();
    else if (j["kind"] == "spooler")
        printer = std::make_shared<USBPrinter>();
    else
        return nullptr;
    printer->id = textOf("id");
    printer->name = textOf("name");
    printer->address = textOf("address");
    // Only a whole number is taken; a port stored as the text "9100" is passed over and the new
    // printer's own value stays.
    if (j.contains("port") && j["port"].is_number_integer())
        printer->port = j["port"].get<int>();
    // A printer with nowhere to send to is no choice.
    if (printer->kind() == POSPrinter::Kind::network ? !printer->address : !printer->name)
        return nullptr;
    return printer;
}

} // namespace ChosenPrinter
