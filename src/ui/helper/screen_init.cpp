#include "ui/helper/screen_init.h"

#include <QApplication>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_text_styles.h"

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
    connect(&_rebuild, &QTimer::timeout, this, [this] {
        // Controls without a font of their own (message boxes, menus, plain
        // inputs) read the application's: it follows the window with the
        // program's own texts, whenever the screens were built.
        const QFont font = AppTextStyles::regular_12().font();
        if (QApplication::font() != font)
            QApplication::setFont(font);
        rebuildTree(_child);
    });
}

void ScreenInit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size() == event->oldSize())
        return;
    ScreenUtil::setWindowSize(QSizeF(event->size()));
    _rebuild.start();
}
