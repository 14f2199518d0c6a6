#pragma once

#include "core/repository/invoice_repository.h"

class QWidget;

// The offline queue's notices and error dialogs shown over a screen, in its
// language.
InvoiceFeedback invoiceFeedbackFor(QWidget *where);
