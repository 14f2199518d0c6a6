#pragma once

#include "core/cubit/cubit.h"

// The printing state holder (app-wide). Empty until the printing work lands.
class PrintersCubit : public Cubit
{
    Q_OBJECT
public:
    explicit PrintersCubit(QObject *parent = nullptr);
    void init();
};
