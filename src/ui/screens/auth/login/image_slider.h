#pragma once

#include <QImage>
#include <QList>
#include <QTimer>
#include <QVariantAnimation>
#include <optional>

#include "core/model/init/slider.h"
#include "ui/helper/rebuild.h"

class Session;

// The endless picture carousel: the sign-in screen's slides (login mode:
// the seven pictures of the interface language, covering the page) or, in
// customer mode, the store's own pictures (fitted inside the page). It
// moves on every 4 seconds with an 800 ms slide, pauses while the pointer
// holds it, follows swipes, and shows one dot per picture (a tap on a dot
// shows that picture).
class ImagesSlider : public BuildableWidget
{
    Q_OBJECT
public:
    static constexpr int autoPlayMs = 4000;
    static constexpr int slideMs = 800;

    // Without a slider of its own it shows the pictures of `session`'s
    // language (none: the English ones).
    explicit ImagesSlider(bool isCustomer = false, std::optional<Slider> slider = std::nullopt,
                          const Session *session = nullptr, QWidget *parent = nullptr);

    int currentIndex() const { return _currentIndex; }
    int pageCount() const { return int(_sources.size()); }
    const QStringList &sources() const { return _sources; }
    bool isCustomer() const { return _isCustomer; }
    void setSlider(std::optional<Slider> slider);

    // Moves to page i (wrapping), animated.
    void changePage(int index);
    void next();
    // The rectangle of dot i (taps there call changePage).
    QRect dotRect(int index) const;
    QTimer *autoPlay() { return &_autoPlay; }

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const Session *_session;
    QStringList pictureSources() const;
    void loadPictures();
    void drawPage(QPainter &p, int index, const QRectF &area) const;
    void animateTo(int index, int direction);

    bool _isCustomer;
    std::optional<Slider> _slider;
    QStringList _sources;
    QList<QImage> _pictures;
    int _currentIndex = 0;
    int _fromIndex = 0;
    int _direction = 1;
    double _progress = 1.0;
    QTimer _autoPlay;
    QVariantAnimation _slide;
    QVariantAnimation _dot;
    double _dotPosition = 0;
    QPoint _pressAt;
    bool _held = false;
};
