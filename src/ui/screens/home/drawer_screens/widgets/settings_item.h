#pragma once

#include <QIcon>
#include <functional>

#include "ui/helper/rebuild.h"

class AppButton;

// One tile of the app settings grid: a full-width button in the theme's
// primary colour with an optional leading glyph, the translated title at
// the start edge and an optional element at the far end. A tap anywhere on
// the tile runs onTap.
class SettingsItem : public BuildableWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title; // locale key
        QIcon icon;
        QWidget *suffix = nullptr; // taken over
        std::function<void()> onTap;
    };

    explicit SettingsItem(Options options, QWidget *parent = nullptr);

    AppButton *button() const { return _button; }
    const QString &title() const { return _options.title; }
    void tap();

protected:
    void build() override;

private:
    Options _options;
    AppButton *_button;
};
