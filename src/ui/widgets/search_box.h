#pragma once

#include "ui/helper/rebuild.h"

class AppImage;

// The search icon at the end of the search fields: a yellow box with
// rounded corners around the search picture.
class SearchBox : public BuildableWidget
{
    Q_OBJECT
public:
    static inline const QString iconPath = QStringLiteral("assets/icons/search_box.svg");

    explicit SearchBox(QWidget *parent = nullptr);
    AppImage *image() const { return _image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppImage *_image;
};
