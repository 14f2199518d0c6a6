#pragma once

// The e-invoicing rounding of the store. In phase 2 of the ZATCA rules every
// amount is rounded to two decimals, halves away from zero; before it (or
// while no start-up data is loaded) amounts are left as they are.
class Zatca
{
public:
    // Rounds with the process-wide phase-2 flag.
    static double zatcaRound(double amount);
    // Rounds with an explicit flag (pure; for callers pricing another store's data).
    static double zatcaRound(double amount, bool phase2);

    // The process-wide flag: the start-up data's "zatca_phase_2", false until
    // start-up data is loaded. Set by whoever installs the start-up data.
    static void setPhase2(bool phase2);
    static bool phase2();
};
