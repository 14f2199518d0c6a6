/*
 * Wraps a combo box and a "no_items" text, of which one is visible at a time, around a single
 * chosen index. A pick by the cashier updates that index and is reported through onChanged;
 * setEntries(), setCurrent() and build() change the combo silently, under the _filling flag.
 */
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"

#include <QComboBox>
#include <QHBoxLayout>

#include "ui/resources/app_theme.h"
#include "ui/resources/input_fill.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_text.h"

PayDropdown::PayDropdown(Options options, QWidget *parent) : BuildableWidget(parent), _options(std::move(options))
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(6);
    if (!_options.label.isEmpty()) {
        _label = new AppText(AppTextOptions{.translation = _options.label, .size = Length::sp(10), .whole = true}, this);
        row->addWidget(_label);
        row->addStretch(1);
    }
    _empty = new AppText(AppTextOptions{.translation = QStringLiteral("no_items"), .size = Length::sp(10)}, this);
    row->addWidget(_empty, 1);
    _combo = new QComboBox(this);
    _combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(_combo, _options.label.isEmpty() ? 1 : 0);
    // An initial of -1, which indexOf() gives for a missing item, means the same as no initial.
    _current = _options.initial.value_or(-1);
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        if (_filling)
            return;
        // Stored before the callback runs, so a handler that asks for currentIndex() already gets
        // the new pick.
        _current = index;
        if (_options.onChanged)
            _options.onChanged(index);
    });
    build();
}

void PayDropdown::setEntries(const QStringList &entries)
{
    if (entries == _options.entries)
        return;
    _options.entries = entries;
    // The choice is kept by position, not by text. Index 2 falls back to -1 when the list shrinks
    // to two entries, while index 1 stays 1 even if another text now stands there.
    if (_current >= entries.size())
        _current = -1;
    build();
}

void PayDropdown::setCurrent(int index)
{
    const int wanted = index >= 0 && index < _options.entries.size() ? index : -1;
    if (wanted == _current)
        return;
    _current = wanted;
    _filling = true;
    _combo->setCurrentIndex(currentIndex());
    _filling = false;
}

int PayDropdown::currentIndex() const
{
    // With nothing chosen the first entry is displayed, yet _current stays -1 and onChanged is not
    // called for it.
    return _current < 0 ? (_options.entries.isEmpty() ? -1 : 0) : _current;
}

void PayDropdown::build()
{
    setMinimumHeight(Length::h(25).rounded());
    layout()->setContentsMargins(Length::w(4).rounded(), 2, Length::w(4).rounded(), 2);
    const AppTheme &theme = themeOf(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, inputFillColor(theme));
    setPalette(p);
    setAutoFillBackground(true);

    const bool empty = _options.entries.isEmpty();
    _empty->setVisible(empty);
    _combo->setVisible(!empty);
    _combo->setEnabled(_options.enabled && !empty);
    _filling = true;
    QStringList shown;
    for (const QString &e : _options.entries)
        shown << (_options.translate ? AppText::translate(this, e) : e);
    // The displayed texts are compared, not the keys, so a language switch refills the combo while
    // an ordinary rebuild leaves its items alone.
    QStringList present;
    for (int i = 0; i < _combo->count(); ++i)
        present << _combo->itemText(i);
    if (present != shown) {
        _combo->clear();
        _combo->addItems(shown);
    }
    _combo->setCurrentIndex(currentIndex());
    _filling = false;
}
