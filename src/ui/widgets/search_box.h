#pragma once

#include <QSvgRenderer>

#include "ui/helper/rebuild.h"

// The search icon at the end of the search fields: a yellow box with
// rounded corners around the search picture. The picture is drawn to fit the
// box, which the field sizes (a fixed picture size overflowed short boxes).
class SearchBox : public BuildableWidget
{
    Q_OBJECT
public:
    static inline const QString iconPath = QStringLiteral("assets/icons/search_box.svg");

    explicit SearchBox(QWidget *parent = nullptr);
    // Where the picture is drawn, for checks.
    QRectF pictureRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer _picture;
};
