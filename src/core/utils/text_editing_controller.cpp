/*
 * Keeps a text and its selection in step, emitting changed() only after the fields are updated.
 */
#include "core/utils/text_editing_controller.h"

#include <algorithm>

void TextEditingController::setText(const QString &text)
{
    // The same text still counts as a change while the cursor is elsewhere, because it moves to
    // the end.
    if (text == _text && _selectionStart == _selectionEnd && _selectionEnd == text.size())
        return;
    _text = text;
    _selectionStart = _selectionEnd = text.size();
    Q_EMIT changed();
}

void TextEditingController::setSelection(qsizetype start, qsizetype end)
{
    // Clamping keeps both offsets inside the text; they are not reordered, so start may exceed
    // end.
    start = std::clamp<qsizetype>(start, 0, _text.size());
    end = std::clamp<qsizetype>(end, 0, _text.size());
    if (start == _selectionStart && end == _selectionEnd)
        return;
    _selectionStart = start;
    _selectionEnd = end;
    Q_EMIT changed();
}
