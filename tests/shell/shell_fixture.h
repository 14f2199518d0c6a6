#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include "store_fixture.h"
#include "test_support.h"
#include "ui/helper/screen_util.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_fonts.h"
#include "ui/resources/app_theme.h"

// A fresh data folder and a local store in it, the shipped fonts, the
// process-wide look back at its start, and a session of the test's own
// (unset) over that store.
class ShellFixture : public StoreFixture
{
public:
    ShellFixture()
    {
        useFreshDataDir(_dir.path());
        store.init();
        AppFonts::load();
        AppTheme::setCurrent(darkTheme());
        AppLocalizations::setCurrent(nullptr);
        ScreenUtil::setWindowSize(QSizeF(ScreenUtil::designWidth, ScreenUtil::designHeight));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    ~ShellFixture() { store.close(); } // before its folder goes

    QString path() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
};
