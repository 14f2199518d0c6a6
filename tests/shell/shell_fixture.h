#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include "core/repository/app_local_storage.h"
#include "core/session/session.h"
#include "test_support.h"
#include "ui/helper/screen_util.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_fonts.h"
#include "ui/resources/app_theme.h"

// A fresh data folder and local store, the shipped fonts, the process-wide
// look back at its start, and a session of the test's own (unset).
class ShellFixture
{
public:
    ShellFixture()
    {
        useFreshDataDir(_dir.path());
        AppLocalStorage::init();
        AppFonts::load();
        AppTheme::setCurrent(darkTheme());
        AppLocalizations::setCurrent(nullptr);
        ScreenUtil::setWindowSize(QSizeF(ScreenUtil::designWidth, ScreenUtil::designHeight));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    ~ShellFixture() { AppLocalStorage::close(); }

    QString path() const { return _dir.path(); }

    // Handed to whatever the test builds.
    Session session;

private:
    QTemporaryDir _dir;
};
