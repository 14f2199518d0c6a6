/*
 * Recolours a rendered icon: SourceIn keeps the glyph's alpha and replaces its colours, so soft
 * edges stay soft.
 */
#include "ui/helper/tinted_icon.h"

#include <QPainter>
#include <QPixmap>

QIcon tintedIcon(const QString &path, const QColor &colour)
{
    QPixmap pixmap = QIcon(path).pixmap(48, 48);
    QPainter tint(&pixmap);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), colour);
    tint.end();
    return QIcon(pixmap);
}
