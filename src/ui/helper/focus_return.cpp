/*
 * Notes the focused widget before an overlay opens and focuses it again afterwards; the guarded
 * pointer reads null if that widget was deleted meanwhile.
 */
#include "ui/helper/focus_return.h"

#include <QApplication>

void FocusReturn::remember()
{
    _before = QApplication::focusWidget();
}

void FocusReturn::giveBack(const QWidget *overlay) const
{
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus != overlay && !overlay->isAncestorOf(focus))
        return; // something outside the overlay took it already
    QWidget *before = _before;
    if (!before || before == overlay || overlay->isAncestorOf(before) || !before->isVisible() || !before->isEnabled()
        || before->window() != overlay->window())
        return;
    before->setFocus(Qt::OtherFocusReason);
}
