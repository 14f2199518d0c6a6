/*
 * Rounds an amount or passes it through unchanged; when the caller gives no flag, it is looked up
 * anew in the process's session.
 */
#include "core/helpers/zatca.h"

#include "core/session/session.h"
#include "core/helpers/money.h"
#include "core/repository/init_data_repository.h"

double Zatca::zatcaRound(double amount)
{
    return zatcaRound(amount, phase2());
}

double Zatca::zatcaRound(double amount, bool phase2)
{
    return phase2 ? Money::round2(amount) : amount;
}

bool Zatca::phase2()
{
    const std::optional<Init> &init = Session::process().init();
    return init && init->zatcaPhase2;
}
