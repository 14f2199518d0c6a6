#pragma once

// The e-invoicing rounding of the store. In phase 2 of the ZATCA rules every
// amount is rounded to two decimals, halves away from zero (on the decimal
// value, Money::round2); before it, or while no start-up data is loaded,
// amounts are left as they are.
class Zatca
{
public:
    // Rounds by the phase-2 flag of the process's start-up data.
    static double zatcaRound(double amount);
    // Rounds by an explicit flag (for callers holding their own start-up data).
    static double zatcaRound(double amount, bool phase2);

    // The start-up data's "zatca_phase_2"; false while none is loaded.
    static bool phase2();
};
