/*
 * Keeps one window size for the process and turns each Length into pixels from it. The factors are
 * recomputed on every call, so nothing cached has to be refreshed after setWindowSize.
 */
#include "ui/helper/screen_util.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace {
QSizeF g_window(ScreenUtil::designWidth, ScreenUtil::designHeight);
}

void ScreenUtil::setWindowSize(const QSizeF &size)
{
    // A size with a zero or negative side is dropped and the previous one stays, so the factors
    // remain above zero.
    if (size.width() > 0 && size.height() > 0)
        g_window = size;
}

QSizeF ScreenUtil::windowSize() { return g_window; }
double ScreenUtil::scaleWidth() { return g_window.width() / designWidth; }
double ScreenUtil::scaleHeight() { return g_window.height() / designHeight; }
double ScreenUtil::scaleRadius() { return std::min(scaleWidth(), scaleHeight()); }
double ScreenUtil::scaleText() { return scaleWidth(); }

double Length::px() const
{
    switch (unit) {
    case Unit::Px: return value;
    case Unit::W: return value * ScreenUtil::scaleWidth();
    case Unit::H: return value * ScreenUtil::scaleHeight();
    // In a 1520 x 416.812 window the factors are 2 and 1, so 10_r gives 10 pixels where 10_w gives
    // 20.
    case Unit::R: return value * ScreenUtil::scaleRadius();
    case Unit::Sp: return value * ScreenUtil::scaleText();
    }
    return value;
}

int Length::rounded() const { return int(std::lround(px())); }
