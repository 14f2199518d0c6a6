#pragma once

#include <QObject>
#include <QString>

// The text of an input field and its selection, owned by whoever keeps the
// text (a state holder, a screen) while the field shows and edits it.
class TextEditingController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QString &text() const { return _text; }
    qsizetype selectionStart() const { return _selectionStart; }
    qsizetype selectionEnd() const { return _selectionEnd; }

    // The cursor goes to the end of the new text.
    void setText(const QString &text);
    void setSelection(qsizetype start, qsizetype end);
    void selectAll() { setSelection(0, _text.size()); }
    void clear() { setText(QString()); }

Q_SIGNALS:
    void changed();

private:
    QString _text;
    qsizetype _selectionStart = 0;
    qsizetype _selectionEnd = 0;
};
