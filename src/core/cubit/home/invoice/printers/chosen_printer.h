#pragma once

#include "printer_link/pos_printer.h"

class LocalStore;

// The printer the cashier chose, kept across restarts: the next receipt
// after a restart goes to it without asking again.
namespace ChosenPrinter {

// Stores the printer's kind and where it is.
void remember(LocalStore &store, const POSPrinter &printer);
// The stored printer, or null when none is stored or the stored text is unreadable.
POSPrinterPtr recall(LocalStore &store);

} // namespace ChosenPrinter
