#include "core/helpers/zatca.h"

#include "core/helpers/money.h"

namespace {
bool g_phase2 = false;
}

double Zatca::zatcaRound(double amount)
{
    return zatcaRound(amount, g_phase2);
}

double Zatca::zatcaRound(double amount, bool phase2)
{
    return phase2 ? Money::round2(amount) : amount;
}

void Zatca::setPhase2(bool phase2)
{
    g_phase2 = phase2;
}

bool Zatca::phase2()
{
    return g_phase2;
}
