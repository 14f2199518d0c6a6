#pragma once

#include <QMargins>
#include <functional>

#include "ui/helper/rebuild.h"

class AppText;

struct TableTextOptions
{
    QString text;                              // shown as it is, not translated
    Qt::Alignment textAlign = Qt::AlignLeading;
    std::function<void()> onTap;
    bool fitted = false;                       // scale the text down to fit its cell
    QMargins padding;
};

// A cell of the cart and the back-office tables: up to three lines cut with
// an ellipsis, in the link colour when it can be tapped.
class TableText : public BuildableWidget
{
    Q_OBJECT
public:
    explicit TableText(TableTextOptions options, QWidget *parent = nullptr);
    TableText(const QString &text, QWidget *parent) : TableText(TableTextOptions{.text = text}, parent) {}
    // The fitted cell.
    static TableText *fitted(TableTextOptions options, QWidget *parent = nullptr);

    const TableTextOptions &options() const { return _options; }
    AppText *text() const { return _text; }
    // The font size in use (scaled down when fitted and too wide).
    double fontPx() const;

    void setText(const QString &text);

protected:
    void build() override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void fit();

    TableTextOptions _options;
    AppText *_text;
    double _scale = 1.0;
};
