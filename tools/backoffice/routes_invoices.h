#pragma once

#include <functional>

class BackOffice;

// Lets a test act at exact points of "/app/sync-invoices" (for example kill
// the client after a batch has been stored but before its reply is sent).
// `request` counts the sync requests from 1; `stored` is false when the
// request has just arrived and true when its sales are stored and the reply
// is about to be written. An empty function removes the observer.
enum class SyncPoint { Received, Stored };
void setInvoiceSyncObserver(BackOffice &bo, std::function<void(int request, SyncPoint point)> observer);

// Collections the invoice routes keep in BackOffice::data():
//   "invoices"            every sale accepted, as stored (one per store and "invoice_no")
//   "invoice_duplicates"  how many posts repeated an accepted sale (answered as the same sale)
//   "invoice_reuses"      the repeats among them that carried another sale (another date, total
//                         or lines): {"invoice_no", "stored": {...}, "posted": {...}}; each is a lost sale
//   "refused_invoice_nos" set by tests: invoice numbers refused with 422 (alone or in a batch)
