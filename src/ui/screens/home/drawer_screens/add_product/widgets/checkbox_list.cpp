/*
 * Shows categories as checkable rows and keeps the checked ones in _selected. Row i of the model
 * stands for _items[i], and build() recreates the rows from both lists. A change of a check box
 * reaches _selected through the model's itemChanged signal, which is ignored while the rows are
 * being filled.
 */
#include "ui/screens/home/drawer_screens/add_product/widgets/checkbox_list.h"

#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "ui/helper/screen_util.h"

CheckboxList::CheckboxList(QList<Category> items, ItemAsString itemAsString, OnChanged onChanged, QWidget *parent)
    : BuildableWidget(parent), _items(std::move(items)), _itemAsString(std::move(itemAsString)),
      _onChanged(std::move(onChanged)), _model(new QStandardItemModel(this)), _view(new QListView(this))
{
    setObjectName(QStringLiteral("categoriesCheckboxList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _view->setModel(_model);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setUniformItemSizes(true);
    _view->setFrameShape(QFrame::NoFrame);
    layout->addWidget(_view);
    connect(_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (_filling)
            return;
        const Category &c = _items.at(item->row());
        if (item->checkState() == Qt::Checked) {
            // itemChanged reports changes other than the check state too, so a category that is
            // already selected must not be added again.
            if (!_selected.contains(c))
                _selected.append(c);
        } else {
            _selected.removeOne(c);
        }
        if (_onChanged)
            _onChanged(_selected);
    });
    build();
}

// Filters the old selection in its own order: with C, A, B checked and only A and B listed now, A,
// B remains.
void CheckboxList::setItems(const QList<Category> &items)
{
    _items = items;
    QList<Category> kept;
    for (const Category &c : _selected)
        if (_items.contains(c))
            kept.append(c);
    _selected = kept;
    build();
}

// Goes through the model item, so _selected and the callback are updated by the same handler as
// for a click. A row outside the model gives no item and nothing happens.
void CheckboxList::setChecked(int row, bool checked)
{
    if (QStandardItem *item = _model->item(row))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CheckboxList::build()
{
    // Without this flag, changes made during the refill could be taken for the user's and alter
    // the selection.
    _filling = true;
    _model->clear();
    for (const Category &c : _items) {
        auto *item = new QStandardItem(_itemAsString ? _itemAsString(c) : QString());
        item->setCheckable(true);
        item->setCheckState(_selected.contains(c) ? Qt::Checked : Qt::Unchecked);
        item->setEditable(false);
        _model->appendRow(item);
    }
    QFont f = font();
    // Truncates to whole pixels with a floor of 9: 12.8 becomes 12, and 7.6 becomes 9.
    f.setPixelSize(std::max(9, int(Length::sp(10).px())));
    _view->setFont(f);
    _filling = false;
}
