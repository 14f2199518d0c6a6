#pragma once

#include "core/cubit/cubit.h"

// The sign-in state holder, provided app-wide. For now it only takes its
// place among the app-wide holders; signing in and out come with the sign-in
// screen. States: "LoginInitial", ...
class LoginCubit : public Cubit
{
    Q_OBJECT
public:
    explicit LoginCubit(QObject *parent = nullptr);
};
