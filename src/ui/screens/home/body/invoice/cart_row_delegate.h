#pragma once

#include <functional>
#include <QHash>
#include <QPixmap>

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <memory>

class QSvgRenderer;

namespace invoice_panel {

// Draws a cart row cell by cell on the row's rounded band (no widget per
// row) and turns taps into signals: the name, options and unit cells, the
// count control's minus and plus, the remove icon. The price and count cells
// are fields: a tap on one asks the view to open its editor, which starts
// with the whole text selected; Enter hands the text to the model, leaving
// the field (a tap elsewhere, Escape) drops it.
class CartRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CartRowDelegate(QObject *parent = nullptr);
    ~CartRowDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Closes the open field without handing its text on.
    void dropEditor();
    QLineEdit *currentEditor() const { return _editor; }

    // Parts of a cell, in the view's coordinates.
    static QRect band(const QRect &cell);           // the row's band without the gap between rows
    static QRect fieldRect(const QRect &cell, int column, Qt::LayoutDirection direction);
    static QRect minusRect(const QRect &cell, Qt::LayoutDirection direction);
    static QRect plusRect(const QRect &cell, Qt::LayoutDirection direction);
    static int rowGap();
    // The height a row needs for its name and options at these widths.
    static int rowHeight(const QString &name, int nameWidth, const QString &options, int optionsWidth);

Q_SIGNALS:
    void nameTapped(qsizetype line);
    void optionsTapped(qsizetype line);
    void unitTapped(qsizetype line);
    void minusTapped(qsizetype line);
    void plusTapped(qsizetype line);
    void removeTapped(qsizetype line);
    void fieldTapped(const QModelIndex &index);
    // A field was left without Enter.
    void editAbandoned();

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintBand(QPainter *painter, const QStyleOptionViewItem &option) const;
    // Draws `draw` (in a rectangle of `size` at the origin) once per key and
    // size, then copies it: the antialiased shapes and the icon every row
    // repeats are most of a row's paint.
    void stamp(QPainter *painter, QRect at, const QString &key, const std::function<void(QPainter *)> &draw) const;

    mutable QPointer<QLineEdit> _editor;
    std::unique_ptr<QSvgRenderer> _removeIcon;
    mutable QHash<QString, QPixmap> _stamps;
};

} // namespace invoice_panel
