/*
 * Rounds through Money's decimal value in phase 2, otherwise changes nothing.
 */
#include "core/pricing/zatca.h"

#include "core/pricing/money.h"

double Zatca::zatcaRound(double amount, bool phase2)
{
    return phase2 ? Money::of(amount).toDouble() : amount;
}
