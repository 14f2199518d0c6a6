#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/widgets/phone_number_selector/models/country_model.h"
#include "ui/widgets/phone_number_selector/utils/selector_config.h"

class QAction;
class QMenu;
class QMouseEvent;
class QToolButton;

// The country selector in front of the phone field: the chosen flag and a
// menu of the offered countries (flag and dial code) when there is a choice,
// opened by a click anywhere on it;
// flag and dial code alone otherwise. It keeps no state: the field rebuilds
// it with the list and the choice.
class SelectorButton : public BuildableWidget
{
    Q_OBJECT
public:
    SelectorButton(QList<Country> countries, std::optional<Country> country, SelectorConfig config,
                   std::function<void(const Country &)> onCountryChanged, QWidget *parent = nullptr);

    // One menu entry per country, in list order, named by
    // TestHelper::countryItemKeyValue; triggering one chooses its country.
    QList<QAction *> mapCountryToDropdownItem(const QList<Country> &countries, QMenu *menu);

    // The drop-down button, or null when there is nothing to choose.
    QToolButton *menuButton() const { return _button; }
    // The menu as it was built the last time it opened.
    QMenu *menu() const { return _menu; }

protected:
    void build() override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void fillMenu();

    QList<Country> _countries;
    std::optional<Country> _country;
    SelectorConfig _config;
    std::function<void(const Country &)> _onCountryChanged;
    QToolButton *_button = nullptr;
    QMenu *_menu = nullptr;
};
