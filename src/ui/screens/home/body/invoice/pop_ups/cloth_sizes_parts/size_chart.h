#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>

class AppImage;
class SizesCubit;

// The body chart of the tailoring editor: the figure of the customer's
// gender with a box per measurement (its label above the value typed so
// far). Boxes stand where the positions table puts them, stretched over the
// chart so they stay beside the figure; it repaints on every state of the holder,
// so a typed value shows at once. A female set has ten measurements: boxes
// 10 to 13 are left out.
class SizeChart : public QWidget
{
    Q_OBJECT
public:
    static const std::array<QPointF, 14> &positions();

    explicit SizeChart(SizesCubit *sizes, QWidget *parent = nullptr);

    // What box i shows now: its label text and value; empty when not shown.
    QString boxText(int index) const;
    // Where box i stands: its place in the table, moved clear of the boxes before it.
    QRect boxRect(int index) const;
    // The label's font, made smaller until the label fits its box's width.
    QFont labelFont(int index) const;
    AppImage *picture() const { return _picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect tablePlace(int index) const;

    QPointer<SizesCubit> _sizes;
    AppImage *_picture;
};
