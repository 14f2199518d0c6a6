#pragma once

class QWidget;

// F9: chooses the printer (the printers dialog) and opens the cash drawer.
void selectPrinterFromHome(QWidget *context);
