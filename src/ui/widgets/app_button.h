#pragma once

#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_text_styles.h"

class AppLoading;
class AppText;
class AppButtonBox;

struct AppButtonOptions
{
    QString translation;                      // locale key of the caption
    QString text;                             // the caption as it is, when no key is given
    std::optional<QString> suffixTranslation; // second key of the caption
    QWidget *child = nullptr;                 // shown instead of the caption
    QColor textColor = QColor::fromRgba(0xFFFFFFFF);
    std::optional<QColor> hoveringColor;
    std::optional<QColor> hoveringTextColor;
    Length fontSize = Length(15);             // not scaled unless given in units
    int fontWeight = 500;
    std::optional<TextStyle> style;
    QIcon preIcon;
    QWidget *suffix = nullptr;
    bool centerText = true;
    std::optional<Length> width;
    std::optional<Length> height;
    std::optional<QMargins> padding;
    std::optional<BorderRadius> borderRadius; // default AppCorners::lgBorder()
    bool enabled = true;                      // false: the grey look only
    bool isLoading = false;                   // true: only the spinner, no taps
    std::function<void()> onTap;
};

// The standard button: a coloured box with a border of the same colour and
// rounded corners around a caption. Hovering may change its background and
// caption colour. A disabled button only looks disabled (grey at half
// opacity): it still calls onTap, so a screen can validate and explain. A
// loading button is replaced by the spinner and takes no taps.
class AppButton : public BuildableWidget
{
    Q_OBJECT
public:
    AppButton(const QColor &color, AppButtonOptions options = {}, QWidget *parent = nullptr);

    void setEnabledLook(bool enabled);
    void setLoading(bool loading);
    void setColor(const QColor &color);
    void setTextColor(const QColor &color);
    void setOnTap(std::function<void()> onTap);
    void setTranslation(const QString &key);
    // A caption shown as it is (already translated), in place of the key.
    void setText(const QString &text);

    bool isLoading() const { return _options.isLoading; }
    bool isHovering() const { return _hovering; }
    // The colour of background and border after the disabled rule.
    QColor buttonColor() const;
    QColor backgroundColor() const;
    QColor captionColor() const;
    AppText *caption() const { return _caption; }
    AppLoading *spinner() const { return _spinner; }
    QWidget *box() const;

    // Runs the tap action unless the button is loading.
    void tap();

protected:
    void build() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class AppButtonBox;
    void setHovering(bool hovering);

    QColor _color;
    AppButtonOptions _options;
    bool _hovering = false;
    AppButtonBox *_box = nullptr;
    AppText *_caption = nullptr;
    AppLoading *_spinner = nullptr;
};

// The painted box of an AppButton (background, border, corners).
class AppButtonBox : public QWidget
{
    Q_OBJECT
public:
    explicit AppButtonBox(AppButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AppButton *_button;
};
