/*
 * Shows a list of pictures as sliding pages with a row of dots. build picks the sources and
 * reloads the pictures only when that list has changed; painting then reads the page indexes, the
 * slide progress and the dot position. Timer, dots and swipes all end in animateTo, which stops
 * the timer and starts two animations, one for the page and one for the active dot. The end of the
 * slide starts the timer again unless the pointer is down, so the timer and the slide take turns.
 */
#include "ui/screens/auth/login/image_slider.h"

#include <QFile>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "base/app_settings.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_images.h"
#include "ui/widgets/network_image_cache.h"
#include "core/session/session.h"

ImagesSlider::ImagesSlider(bool isCustomer, std::optional<Slider> slider, const Session *session, QWidget *parent)
    : BuildableWidget(parent), _session(session), _isCustomer(isCustomer), _slider(std::move(slider))
{
    setObjectName(QStringLiteral("imagesSlider"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _autoPlay.setInterval(autoPlayMs);
    connect(&_autoPlay, &QTimer::timeout, this, &ImagesSlider::next);
    _slide.setDuration(slideMs);
    _slide.setEasingCurve(QEasingCurve::OutCubic); // fast out, slow in
    _slide.setStartValue(0.0);
    _slide.setEndValue(1.0);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _progress = v.toDouble();
        update();
    });
    // Reached only when a slide runs to its end; stopping it early does not emit finished. The
    // wait therefore counts from the end of the slide, which leaves a page at rest for autoPlayMs.
    connect(&_slide, &QVariantAnimation::finished, this, [this] {
        if (!_held)
            _autoPlay.start();
    });
    _dot.setDuration(300);
    _dot.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&_dot, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _dotPosition = v.toDouble();
        update();
    });
    build();
    _autoPlay.start();
}

void ImagesSlider::setSlider(std::optional<Slider> slider)
{
    _slider = std::move(slider);
    build();
}

QStringList ImagesSlider::pictureSources() const
{
    if (_slider) {
        // The store's pictures follow the language of the system, not that of the session.
        const bool english = QLocale::system().name().left(2) == QLatin1String("en");
        return english ? _slider->en : _slider->ar;
    }
    QStringList out;
    for (int i = 0; i < 7; ++i) {
        QString path = AppImages::slider(i, _session ? _session->language : QString());
        // A language without slides of its own shows the English ones.
        if (!QFile::exists(AppSettings::assetPath(path)))
            path = QStringLiteral("assets/images/slider/en/%1.jpg").arg(i + 1);
        out << path;
    }
    return out;
}

void ImagesSlider::build()
{
    const QStringList sources = pictureSources();
    // A rebuild with the same list keeps the loaded pictures and the page, and just repaints.
    if (sources != _sources) {
        _sources = sources;
        loadPictures();
        // A language change keeps the page shown.
        if (_currentIndex >= _sources.size())
            _currentIndex = 0;
        // Set directly, so the active dot jumps to its place without an animation.
        _dotPosition = _currentIndex;
    }
    update();
}

void ImagesSlider::loadPictures()
{
    _pictures.clear();
    for (int i = 0; i < _sources.size(); ++i) {
        const QString &source = _sources.at(i);
        if (_slider) {
            // An empty image holds the place, so that _pictures and _sources keep the same indexes
            // while replies arrive in whatever order.
            _pictures.append(QImage());
            NetworkImageCache::instance().fetch(QUrl(source), this, [this, i, source](const QImage &image) {
                // The list may have changed since the request; a late picture is dropped unless
                // its source still stands at this index.
                if (i < _pictures.size() && _sources.value(i) == source) {
                    _pictures[i] = image;
                    update();
                }
            });
        } else {
            _pictures.append(QImage(AppSettings::assetPath(source)));
        }
    }
}

void ImagesSlider::next()
{
    if (_sources.size() > 1)
        animateTo((_currentIndex + 1) % int(_sources.size()), 1);
}

void ImagesSlider::changePage(int index)
{
    if (_sources.isEmpty())
        return;
    const int n = int(_sources.size());
    // The remainder of a negative number is negative in C++, hence the second step: with 7 pages,
    // -1 gives -1, then 6, then 6.
    index = ((index % n) + n) % n;
    if (index == _currentIndex)
        return;
    // The direction follows the order of the indexes, so going from the last page to the first
    // slides back here, while next() slides forward.
    animateTo(index, index > _currentIndex ? 1 : -1);
}

void ImagesSlider::animateTo(int index, int direction)
{
    _autoPlay.stop();
    _fromIndex = _currentIndex;
    // The new page counts as current from the start of the slide; _fromIndex keeps the old one for
    // painting.
    _currentIndex = index;
    _direction = direction;
    _progress = 0;
    // start() does nothing on a running animation, so it is stopped first to begin again from 0.
    _slide.stop();
    _slide.start();
    _dot.stop();
    // Starting from the position now shown lets a dot that is interrupted halfway move on without
    // a jump.
    _dot.setStartValue(_dotPosition);
    _dot.setEndValue(double(index));
    _dot.start();
}

QRect ImagesSlider::dotRect(int index) const
{
    const int size = std::max(4, Length::w(8).rounded());
    const int gap = 8;
    const int n = int(_sources.size());
    // The row is centred: 7 dots of 8 with gaps of 8 take 56 + 48 = 104, so at a width of 504 it
    // starts at x 200 and dot 2 lies at 232.
    const int total = n * size + (n - 1) * gap;
    const int x0 = (width() - total) / 2;
    const int y = height() - Length::h(5).rounded() - size;
    return QRect(x0 + index * (size + gap), y, size, size);
}

void ImagesSlider::drawPage(QPainter &p, int index, const QRectF &area) const
{
    // value() gives a null image for an index outside the list, so an empty carousel paints no
    // page.
    const QImage &image = _pictures.value(index);
    if (image.isNull())
        return;
    QSizeF size = image.size();
    // Login slides cover the page; the store's pictures fit inside it.
    size.scale(area.size(), _slider ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                        size.height());
    p.save();
    p.setClipRect(area);
    p.drawImage(target, image);
    p.restore();
}

void ImagesSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF page = rect();
    if (_progress < 1.0) {
        // With a width of 1000, progress 0.25 and direction 1, the old page lies at -250 and the
        // new one at 750. With direction -1 they lie at 250 and -750.
        const double shift = page.width() * _progress * _direction;
        drawPage(p, _fromIndex, page.translated(-shift, 0));
        drawPage(p, _currentIndex, page.translated(_direction * page.width() - shift, 0));
    } else {
        drawPage(p, _currentIndex, page);
    }
    // The page dots; the active one slides between positions.
    for (int i = 0; i < _sources.size(); ++i) {
        QPainterPath dot;
        const QRect r = dotRect(i);
        dot.addRoundedRect(r, Length::r(8).px(), Length::r(8).px());
        p.fillPath(dot, QColor(0, 0, 0, int(0.45 * 255)));
    }
    if (!_sources.isEmpty()) {
        const QRect a = dotRect(0);
        // With a single picture both rectangles are dot 0, and the step becomes 0.
        const QRect b = dotRect(std::min(1, int(_sources.size()) - 1));
        const double step = b.x() - a.x();
        QPainterPath active;
        active.addRoundedRect(QRectF(a.x() + step * _dotPosition, a.y(), a.width(), a.height()), Length::r(8).px(),
                              Length::r(8).px());
        p.fillPath(active, AppColors::darkYellow());
    }
}

void ImagesSlider::mousePressEvent(QMouseEvent *event)
{
    _pressAt = event->position().toPoint();
    _held = true;
    // A slide already under way goes on, but its end does not start the timer while _held is set.
    _autoPlay.stop();
}

void ImagesSlider::mouseReleaseEvent(QMouseEvent *event)
{
    _held = false;
    const QPoint at = event->position().toPoint();
    const int dx = at.x() - _pressAt.x();
    for (int i = 0; i < _sources.size(); ++i) {
        // The margin of 4 is half the gap between dots, so neighbouring tap areas meet without
        // overlapping.
        if (dotRect(i).adjusted(-4, -4, 4, 4).contains(at)) {
            changePage(i);
            return;
        }
    }
    if (std::abs(dx) > width() / 8) {
        // A drag of more than an eighth of the width turns the page. Leftwards means next in a
        // left-to-right layout and previous in a right-to-left one.
        const bool towardsNext = (dx < 0) != (layoutDirection() == Qt::RightToLeft);
        animateTo((_currentIndex + (towardsNext ? 1 : -1) + int(_sources.size())) % int(_sources.size()),
                  towardsNext ? 1 : -1);
        return;
    }
    // A slide still running starts the timer itself when it ends.
    if (_slide.state() != QAbstractAnimation::Running)
        _autoPlay.start();
}
