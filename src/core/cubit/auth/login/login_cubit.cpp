#include "core/cubit/auth/login/login_cubit.h"

LoginCubit::LoginCubit(QObject *parent) : Cubit(QStringLiteral("LoginCubit"), QStringLiteral("LoginInitial"), parent) {}
