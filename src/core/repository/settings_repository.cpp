#include "core/repository/settings_repository.h"

#include "core/repository/local_store.h"
#include "core/repository/storage_keys.h"

namespace Keys = StorageKeys;
namespace Defaults = StorageKeys::Defaults;

bool SettingsRepository::read(const QString &key, bool fallback) const { return _store->getBool(key, fallback); }

bool SettingsRepository::save(const QString &key, bool on) const { return _store->saveData(key, on); }

bool SettingsRepository::getSound() const { return read(Keys::sounds, Defaults::sounds); }
bool SettingsRepository::saveSound(bool on) const { return save(Keys::sounds, on); }
bool SettingsRepository::customerPOV() const { return read(Keys::customerPov, Defaults::customerPov); }
bool SettingsRepository::saveCustomerPOV(bool on) const { return save(Keys::customerPov, on); }
bool SettingsRepository::fullPayMode() const { return read(Keys::fillPayMode, Defaults::fillPayMode); }
bool SettingsRepository::saveFullPayMode(bool on) const { return save(Keys::fillPayMode, on); }

bool SettingsRepository::tables() const { return read(Keys::tablesOption, Defaults::tablesOption); }
bool SettingsRepository::saveTables(bool on) const { return save(Keys::tablesOption, on); }
bool SettingsRepository::charity() const { return read(Keys::charity, Defaults::charity); }
bool SettingsRepository::saveCharity(bool on) const { return save(Keys::charity, on); }
bool SettingsRepository::openDrawer() const { return read(Keys::openDrawer, Defaults::openDrawer); }
bool SettingsRepository::saveOpenDrawer(bool on) const { return save(Keys::openDrawer, on); }
bool SettingsRepository::geideaOption() const { return read(Keys::geideaOption, Defaults::geideaOption); }
bool SettingsRepository::saveGeideaOption(bool on) const { return save(Keys::geideaOption, on); }
