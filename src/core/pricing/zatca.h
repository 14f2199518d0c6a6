#pragma once

// The e-invoicing rounding of the store. In phase 2 of the ZATCA rules every
// amount is rounded to two decimals, halves away from zero (on the decimal
// value, as Money::of); before it amounts are left as they are. The flag is
// the start-up data's (Session::zatcaPhase2()).
class Zatca
{
public:
    static double zatcaRound(double amount, bool phase2);
};
