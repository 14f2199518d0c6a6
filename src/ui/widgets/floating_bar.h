#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/helper/screen_util.h"

class PlainLabel;
class QSequentialAnimationGroup;
class QPropertyAnimation;

struct FloatingBarOptions
{
    enum class Place {
        BottomCentre,     // centred at the bottom, as wide as its text up to maxWidth
        BottomStartThird, // across the start third of the bottom (left in English, right in Arabic)
    };

    QString text;
    QColor background;
    QColor textColor;
    Length fontSize = Length::sp(12);
    QMargins padding{16, 16, 16, 16};
    Length radius = Length::r(5);
    Place place = Place::BottomCentre;
    int maxWidth = 0;                                  // logical pixels; 0: no limit
    Length bottomGap = Length(10);                     // space below the bar
    int startGap = 10;                                 // space at the start side (BottomStartThird)
    std::optional<Qt::LayoutDirection> textDirection;  // default: the host's
    int showMs = 2000;
    int slideMs = 250;
    QEasingCurve curve = QEasingCurve::OutCubic;
};

// A bar floating over the bottom of a window: it slides in, stays for a
// while, slides out and deletes itself. Dragged sideways far enough it is
// swiped away at once. A bar rests above the bars shown before it, up to the
// top quarter of the window; past it the oldest bars go.
class FloatingBar : public QWidget
{
    Q_OBJECT
public:
    FloatingBar(QWidget *host, FloatingBarOptions options);

    // Starts the slide-in; the bar goes away on its own.
    void present();
    // Slides the bar out sideways and deletes it.
    void swipeAway(int direction);

    QString text() const;
    const FloatingBarOptions &options() const { return _options; }
    // Where the bar rests while shown (host coordinates).
    QRect restingGeometry() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint hiddenPosition() const;
    // The bars of the same window that are shown and not on their way out,
    // oldest first.
    QList<FloatingBar *> staying() const;
    void restack(const QList<FloatingBar *> &below);
    void settleOthers();
    void leave();

    QPointer<QWidget> _host;
    FloatingBarOptions _options;
    PlainLabel *_label;
    QSequentialAnimationGroup *_life = nullptr;
    QPropertyAnimation *_in = nullptr;
    std::optional<int> _dragStartX;
    QPoint _dragOrigin;
    bool _leaving = false;
    // How far above its place the bar rests so that it does not cover the
    // bars shown before it on the same window.
    int _lift = 0;
};
