#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"

class AppText;
class QComboBox;

// The labelled pop-up menu of the pay dialogs. Entries are texts: locale
// keys (translated) or names shown as they are. The current entry is set
// once from the initial one and then changes only when the cashier picks
// one or its owner shows what it holds (setCurrent); new entries keep it
// where they can. Without entries the bar reads "no_items" and does not open.
class PayDropdown : public BuildableWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label; // locale key; none: the menu fills the bar
        QStringList entries;
        bool translate = true;
        bool enabled = true;
        std::optional<int> initial;
        std::function<void(int index)> onChanged;
    };

    explicit PayDropdown(Options options, QWidget *parent = nullptr);

    void setEntries(const QStringList &entries);
    // Shows the entry at that index (none: the first), as a holder's row holds it.
    void setCurrent(int index);
    int currentIndex() const;
    QComboBox *combo() const { return _combo; }
    bool isEmpty() const { return _options.entries.isEmpty(); }

protected:
    void build() override;

private:
    Options _options;
    int _current = -1;
    AppText *_label = nullptr;
    AppText *_empty;
    QComboBox *_combo;
    bool _filling = false;
};
