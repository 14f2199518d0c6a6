#pragma once

#include <QList>
#include <functional>

#include "core/model/category.h"
#include "ui/helper/rebuild.h"

class QListView;
class QStandardItemModel;

// A scrolling list of check boxes over categories (one model, one view).
// The selection keeps the order in which the items were checked and is
// handed whole to onChanged after every change.
class CheckboxList : public BuildableWidget
{
    Q_OBJECT
public:
    using ItemAsString = std::function<QString(const Category &)>;
    using OnChanged = std::function<void(const QList<Category> &)>;

    CheckboxList(QList<Category> items, ItemAsString itemAsString, OnChanged onChanged, QWidget *parent = nullptr);

    const QList<Category> &selected() const { return _selected; }
    QListView *view() const { return _view; }
    // New items; the checked ones that are still listed stay checked.
    void setItems(const QList<Category> &items);
    // Checks or unchecks the item at a row, as a tap on its box does.
    void setChecked(int row, bool checked);

protected:
    void build() override;

private:
    QList<Category> _items;
    ItemAsString _itemAsString;
    OnChanged _onChanged;
    QList<Category> _selected;
    QStandardItemModel *_model;
    QListView *_view;
    bool _filling = false;
};
