#include "ui/screens/home/widgets/print_routing.h"

#include "ui/helper/app_toast.h"

void selectPrinterFromHome(QWidget *context)
{
    // Printing comes with its own screens; the key answers meanwhile.
    AppToast::toast(QStringLiteral("printers"), context);
}
