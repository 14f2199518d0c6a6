#include "core/utils/app_localizations.h"

#include <QFile>
#include <QMutex>
#include "base/json_value.h"

#include "base/app_settings.h"
#include "base/log.h"

namespace {
// Printouts are drawn on the print thread while the cashier may switch the
// language: the current texts are swapped and read under a lock, and a
// reader keeps the texts it took alive until it is done with them.
QMutex &currentLock()
{
    static QMutex lock;
    return lock;
}

std::shared_ptr<AppLocalizations> &current()
{
    static std::shared_ptr<AppLocalizations> instance = std::make_shared<AppLocalizations>(QString());
    return instance;
}

std::shared_ptr<AppLocalizations> currentTexts()
{
    const QMutexLocker locked(&currentLock());
    return current();
}

// A value that is not a text is kept as its text form ("12", "true", "1.5").
QString localeText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}
} // namespace

AppLocalizations::AppLocalizations(const QString &languageCode) : _languageCode(languageCode) {}

QString AppLocalizations::assetPathFor(const QString &languageCode)
{
    return AppSettings::assetPath(QStringLiteral("assets/locales/") + languageCode + QStringLiteral(".json"));
}

bool AppLocalizations::load() { return loadFile(assetPathFor(_languageCode)); }

bool AppLocalizations::loadFile(const QString &path)
{
    _texts.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcApp) << "locale file missing for" << _languageCode << "- keys are shown as written";
        return false;
    }
    const auto json = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        qCWarning(lcApp) << "locale file for" << _languageCode << "is not a JSON object - keys are shown as written";
        return false;
    }
    for (auto it = json.begin(); it != json.end(); ++it)
        _texts.insert(QString::fromStdString(it.key()), localeText(it.value()));
    return true;
}

QString AppLocalizations::translate(const QString &key) const
{
    const auto it = _texts.constFind(key);
    return it == _texts.constEnd() ? key : *it;
}

AppLocalizations *AppLocalizations::of(const QObject *) { return currentTexts().get(); }

void AppLocalizations::setCurrent(std::shared_ptr<AppLocalizations> localizations)
{
    auto replaced = localizations ? std::move(localizations) : std::make_shared<AppLocalizations>(QString());
    const QMutexLocker locked(&currentLock());
    current().swap(replaced); // the texts replaced are freed by their last reader
}

bool AppLocalizationsDelegate::isSupported(const QString &languageCode)
{
    return languageCode == QLatin1String("en") || languageCode == QLatin1String("ar");
}

std::shared_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QString &languageCode)
{
    auto localizations = std::make_shared<AppLocalizations>(languageCode);
    localizations->load();
    return localizations;
}

QString LocaleEx::tr(const QString &key)
{
    return currentTexts()->translate(key); // safe from the print thread
}
