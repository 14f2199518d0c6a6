/*
 * Shows the start picture while the stored session is restored, then moves on to sign-in or home
 * when a single timer ends. The constructor starts the sound, the restore and the timer before it
 * builds the look. The slogan is a child widget placed by hand, while the three pictures are drawn
 * in paintEvent at rectangles worked out from the current window size. The rectangles depend on
 * each other: the slogan hangs under the logo, and the partner logo stands on the product logo.
 */
#include "ui/screens/splash_screen/splash_screen.h"

#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "core/utils/feedback_bridge.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/repository/auth_repository.h"
#include "core/session/session.h"
#include "base/app_settings.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"

namespace {

constexpr QSizeF logoSize(280, 100);
constexpr double partnerWidth = 50;
constexpr double productWidth = 80;

QSizeF intrinsic(const QString &asset)
{
    const QString path = AppSettings::assetPath(asset);
    if (asset.endsWith(QLatin1String(".svg")))
        return QSvgRenderer(path).defaultSize();
    // Asks the reader for the size only, without loading the whole picture. An unreadable file
    // gives an empty size, which both callers handle.
    return QImageReader(path).size();
}

// Draws an asset scaled to fit inside the rectangle, centred.
void drawAsset(QPainter &p, const QString &asset, const QRectF &area)
{
    const QString path = AppSettings::assetPath(asset);
    QSizeF size = intrinsic(asset);
    if (size.isEmpty())
        return;
    // Keeps the proportions: a 560 x 100 picture in a 280 x 100 area becomes 280 x 50 and is drawn
    // 25 below the area's top.
    size.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                        size.height());
    if (asset.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer(path).render(&p, target);
    } else {
        p.drawImage(target, QImage(path));
    }
}

double assetHeightForWidth(const QString &asset, double width)
{
    const QSizeF s = intrinsic(asset);
    // A 100 x 40 picture at width 80 comes out 32 high. Without a usable width the height equals
    // the given width, which also avoids a division by zero.
    return s.width() > 0 ? width * s.height() / s.width() : width;
}

} // namespace

SplashScreen::SplashScreen(Session &session, QWidget *parent) : BuildableWidget(parent), _session(session)
{
    setObjectName(QStringLiteral("splashScreen"));
    _slogan = new AppText(AppTextOptions{.translation = QStringLiteral("splash_slogan"),
                                         .color = AppColors::primaryColorLight(),
                                         .textAlign = Qt::AlignCenter},
                          this);
    Feedback::playSound(startSound);
    _navigate();
    build();
}

void SplashScreen::_navigate()
{
    LoginCubit::onAppStart(_session);
    _timer.setSingleShot(true);
    // With the screen as its context, the connection ends when the screen is destroyed, so a
    // splash closed early navigates nowhere.
    connect(&_timer, &QTimer::timeout, this, [this] {
        // A cashier who signed in and did not sign out goes straight home,
        // unless the token did not survive (no credential store): no call
        // may go out as "Bearer null", so the cashier signs in again.
        const AuthRepository auth;
        // Read when the timer fires, not when it starts, so the choice follows what the restore
        // has left in the store by then.
        const bool signIn = AuthRepository::isFirstTime(_session.store()) || !auth.getToken();
        pushNameReplacement(this, signIn ? QStringLiteral("/LoginScreen") : QStringLiteral("/HomeScreen"));
    });
    _timer.start(splashMs);
}

QString SplashScreen::partnerLogoPath() const
{
    const QString path = AppImages::mornelLogo(_session.language, _session.themeName == QLatin1String("Light Theme"));
    if (QFile::exists(AppSettings::assetPath(path)))
        return path;
    // Only the file name changes, the folder stays: "a/b/ar.png" becomes "a/b/en.png". The result
    // is still an asset path, which the drawing code resolves through assetPath().
    return path.left(path.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/en.png");
}

QRectF SplashScreen::logoRect() const
{
    const double sloganHeight = QFontMetrics(_slogan->textFont()).height() + 4;
    // Logo and slogan are centred as one block: in a window 720 high with a 20 high slogan the
    // logo starts at 300 and the slogan at 400. The extra 4 in the slogan's height must match
    // placeSlogan().
    const double top = (height() - logoSize.height() - sloganHeight) / 2;
    return QRectF((width() - logoSize.width()) / 2, top, logoSize.width(), logoSize.height());
}

QRectF SplashScreen::productRect() const
{
    const double h = assetHeightForWidth(QStringLiteral("assets/images/from_zorvi.svg"), productWidth);
    // The left edge lies 40 scaled units before the middle but the width is a fixed 80, so the
    // logo is exactly centred only where 40 units make 40 pixels. Its bottom stays 40 pixels above
    // the window's.
    const double left = width() / 2.0 - Length::w(40).px();
    return QRectF(left, height() - 40 - h, productWidth, h);
}

QRectF SplashScreen::partnerRect() const
{
    const QRectF product = productRect();
    const double h = assetHeightForWidth(partnerLogoPath(), partnerWidth);
    // Centred over the product logo, 10 height units above it.
    return QRectF(product.center().x() - partnerWidth / 2, product.top() - Length::h(10).px() - h, partnerWidth, h);
}

void SplashScreen::build()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, themeOf(this).scaffoldBackgroundColor);
    setPalette(p);
    // The slogan's height comes from its font, so it is placed again on each build; update() then
    // redraws the pictures.
    placeSlogan();
    update();
}

void SplashScreen::placeSlogan()
{
    // One line across the window under the logo, as tall as its font.
    const int lineHeight = QFontMetrics(_slogan->textFont()).height() + 4;
    _slogan->setGeometry(0, int(logoRect().bottom()), width(), lineHeight);
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    BuildableWidget::resizeEvent(event);
    // Only the slogan has a stored position. The pictures' rectangles are computed anew at each
    // paint.
    placeSlogan();
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    drawAsset(p, AppImages::splashAnimated(_session.language), logoRect());
    drawAsset(p, partnerLogoPath(), partnerRect());
    drawAsset(p, QStringLiteral("assets/images/from_zorvi.svg"), productRect());
}
