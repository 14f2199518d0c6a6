#pragma once

#include <QColor>
#include <QMargins>
#include <QPen>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_corners.h"

class AppText;

struct AppCardOptions
{
    QWidget *content = nullptr;           // required; taken over
    std::optional<QColor> color;          // default: the theme's card colour
    std::optional<QPen> border;           // default: none
    BorderRadius radius = AppCorners::xxxlBorder();
    std::optional<QMargins> padding;      // logical pixels around the content
    bool shadow = false;                  // one soft shadow, 1 px down, blur 6
    bool fullWidth = false;               // take the whole width (without a width)
    std::optional<Length> width;
    std::optional<QString> title;         // locale key of a header strip
};

// The standard card: a rounded panel around a widget, optionally with a
// yellow header strip carrying a translated title. Without a width it is
// as wide as its content, or as wide as it may be with fullWidth.
class AppCard : public BuildableWidget
{
    Q_OBJECT
public:
    explicit AppCard(AppCardOptions options, QWidget *parent = nullptr);

    const AppCardOptions &options() const { return _options; }
    QColor cardColor() const;
    QWidget *header() const { return _header; }
    AppText *titleText() const { return _title; }
    QWidget *content() const { return _options.content; }

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    AppCardOptions _options;
    QWidget *_header = nullptr;
    AppText *_title = nullptr;
    QWidget *_body = nullptr;
};
