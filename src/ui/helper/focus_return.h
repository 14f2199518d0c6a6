#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard focus handed back when an overlay closes (a dialog, a pop-up
// list): taken note of as it opens, given back to that widget as it closes.
// Left to itself the focus would move on to whatever widget follows the
// overlay in the window's tab order, where the sales screen's keys (F7, F8)
// do not arrive.
class FocusReturn
{
public:
    // Notes what has the keyboard now.
    void remember();
    // Gives the keyboard back when it is still inside `overlay` (or nowhere)
    // and what had it is still there to take it.
    void giveBack(const QWidget *overlay) const;
    // Gives it back to no one: what had it may be going (its screen is torn
    // down), and a widget half destroyed that takes the keyboard leaves the
    // window pointing at it once it is gone.
    void forget() { _before.clear(); }

private:
    QPointer<QWidget> _before;
};
