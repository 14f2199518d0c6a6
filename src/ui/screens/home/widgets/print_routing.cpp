#include "ui/screens/home/widgets/print_routing.h"

#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "ui/helper/bloc_provider.h"

void selectPrinterFromHome(QWidget *context)
{
    if (auto *pay = BlocProvider::of<PayCubit>(context))
        pay->selectPrinter(context, PrintRequest{.openBox = true});
}
