#include "core/cubit/home/invoice/printers/printers_cubit.h"

PrintersCubit::PrintersCubit(QObject *parent)
    : Cubit(QStringLiteral("PrintersCubit"), QStringLiteral("PrintersInitial"), parent)
{
}

void PrintersCubit::init() {}
