#pragma once

#include <QString>

class LocalStore;

// The on/off switches of the settings screen, kept in the local store. Each
// reader gives the switch's default when the key was never stored; a stored
// value of another kind throws StorageError (nothing is repaired). Each save
// returns whether the store took the value (a write that returned true is on
// disk).
class SettingsRepository
{
public:
    explicit SettingsRepository(LocalStore &store) : _store(&store) {}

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
    bool tables() const;
    bool saveTables(bool on) const;
    // "charity": donation part of the pay dialogs.
    bool charity() const;
    bool saveCharity(bool on) const;
    // "open_drawer": cash-drawer pulse after a receipt.
    bool openDrawer() const;
    bool saveOpenDrawer(bool on) const;
    // "geidea_option": card payments through the card terminal.
    bool geideaOption() const;
    bool saveGeideaOption(bool on) const;

private:
    bool read(const QString &key, bool fallback) const;
    bool save(const QString &key, bool on) const;

    LocalStore *_store;
};
