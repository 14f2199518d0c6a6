#include "core/cubit/home/invoice/unit_cubit.h"

UnitCubit::UnitCubit(QObject *parent) : Cubit(QStringLiteral("UnitCubit"), QStringLiteral("UnitInitial"), parent) {}
