#include "core/repository/settings_repository.h"

#include "core/session/session.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/storage_keys.h"

namespace Keys = StorageKeys;
namespace Defaults = StorageKeys::Defaults;

bool SettingsRepository::read(const QString &key, bool fallback) { return Session::process().store().getBool(key, fallback); }

bool SettingsRepository::save(const QString &key, bool on) { return Session::process().store().saveData(key, on); }

bool SettingsRepository::getSound() const { return read(Keys::sounds, Defaults::sounds); }
bool SettingsRepository::saveSound(bool on) const { return save(Keys::sounds, on); }
bool SettingsRepository::customerPOV() const { return read(Keys::customerPov, Defaults::customerPov); }
bool SettingsRepository::saveCustomerPOV(bool on) const { return save(Keys::customerPov, on); }
bool SettingsRepository::fullPayMode() const { return read(Keys::fillPayMode, Defaults::fillPayMode); }
bool SettingsRepository::saveFullPayMode(bool on) const { return save(Keys::fillPayMode, on); }

bool SettingsRepository::tables() { return read(Keys::tablesOption, Defaults::tablesOption); }
bool SettingsRepository::saveTables(bool on) { return save(Keys::tablesOption, on); }
bool SettingsRepository::charity() { return read(Keys::charity, Defaults::charity); }
bool SettingsRepository::saveCharity(bool on) { return save(Keys::charity, on); }
bool SettingsRepository::openDrawer() { return read(Keys::openDrawer, Defaults::openDrawer); }
bool SettingsRepository::saveOpenDrawer(bool on) { return save(Keys::openDrawer, on); }
bool SettingsRepository::geideaOption() { return read(Keys::geideaOption, Defaults::geideaOption); }
bool SettingsRepository::saveGeideaOption(bool on) { return save(Keys::geideaOption, on); }
