#pragma once

#include <QList>

#include "core/enums/paper_size.h"

class LocalStore;

// What the receipts are printed with, as stored on this machine: the
// invoice switches, the paper and the copies.
class PrintSettings
{
public:
    explicit PrintSettings(LocalStore &store) : _store(store) {}

    // The 14 invoice switches; "[]" or an absent key gives 14 false. A list
    // of another length is padded with false or cut to 14. Throws
    // DataFormatError when the text is not a JSON list of booleans.
    QList<bool> getInvoiceSettings();
    // Stores the switches as "[true, false, ...]"; returns whether stored.
    bool saveInvoiceSettings(const QList<bool> &switches);

    // "paper_size": 0 = A4, 3 = 80 mm, anything else (absent too) = 58 mm.
    PaperSize getPaperSize() const;
    bool savePaperSize(PaperSize size);
    static qint64 storedPaperSize(PaperSize size);

    // "print_count": copies of each receipt, 1 when absent.
    qint64 getPrintCount() const;
    bool savePrintCount(qint64 copies);

private:
    LocalStore &_store;
};
