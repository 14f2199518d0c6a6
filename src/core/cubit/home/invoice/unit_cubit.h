#pragma once

#include "core/cubit/cubit.h"

// The working state of the options and unit pop-ups.
class UnitCubit : public Cubit
{
    Q_OBJECT
public:
    explicit UnitCubit(QObject *parent = nullptr);
};
