#pragma once

class QWidget;
struct Order;
class Session;

// The menu-order dialog's print on A4 paper: the order's quotation page as
// a PDF through the app-wide printing holder above the context, which
// hands it to the desktop's viewer (a failure is told like a failed
// printout). Installed with MenuOrder::setQuotationPrinter at home start.
void printQuotation(Session &session, const QWidget *context, const Order &order);
