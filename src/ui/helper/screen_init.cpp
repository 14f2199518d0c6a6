#include "ui/helper/screen_init.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"

ScreenInit::ScreenInit(const Builder &builder, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _child = builder ? builder(this) : nullptr;
    if (_child)
        layout->addWidget(_child);
    // A drag of the window edge sends many sizes: draw once for the last.
    _rebuild.setSingleShot(true);
    _rebuild.setInterval(0);
    connect(&_rebuild, &QTimer::timeout, this, [this] { rebuildTree(_child); });
}

void ScreenInit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size() == event->oldSize())
        return;
    ScreenUtil::setWindowSize(QSizeF(event->size()));
    _rebuild.start();
}
