#pragma once

#include <QString>

// The on/off switches of the settings screen, kept in the local store. Each
// reader gives the switch's default when the key was never stored; a stored
// value of another kind throws StorageError (nothing is repaired). Each save
// returns whether the store took the value (a write that returned true is on
// disk).
class SettingsRepository
{
public:
    // "sounds": short sounds on; true when absent.
    bool getSound() const;
    bool saveSound(bool on) const;
    // "customer_pov": open the customer display with the home screen.
    bool customerPOV() const;
    bool saveCustomerPOV(bool on) const;
    // "fill_pay_mode": the full-pay layout of cart, products, tables and totals.
    bool fullPayMode() const;
    bool saveFullPayMode(bool on) const;

    // "tables_option": restaurant tables mode.
    static bool tables();
    static bool saveTables(bool on);
    // "charity": donation part of the pay dialogs.
    static bool charity();
    static bool saveCharity(bool on);
    // "open_drawer": cash-drawer pulse after a receipt.
    static bool openDrawer();
    static bool saveOpenDrawer(bool on);
    // "geidea_option": card payments through the card terminal.
    static bool geideaOption();
    static bool saveGeideaOption(bool on);

private:
    static bool read(const QString &key, bool fallback);
    static bool save(const QString &key, bool on);
};
