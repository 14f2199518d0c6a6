#pragma once

#include <QList>
#include <QMargins>
#include <QPen>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/model/customer.h"
#include "core/model/product.h"
#include "core/utils/text_editing_controller.h"
#include "ui/helper/rebuild.h"
#include "ui/helper/focus_return.h"

class AppImage;
class AppText;
class QHBoxLayout;
class SearchableDropdownMenu;
class SearchableDropdownState;

// The named options of a searchable drop-down.
struct SearchableDropdownOptions
{
    // The widget's name. Without one the drop-down is the keyless one that
    // the F2 shortcut opens (SearchableDropdownState::globalKey()).
    std::optional<QString> key;
    std::optional<QPen> border;              // of the closed field
    std::optional<QMargins> contentPadding;  // of the closed field and the search box
    std::optional<double> discount;          // customer mode: the badge's rate
    bool isProduct = false;                  // product mode: a provisional product when nothing matches
    std::function<void()> onNoDataTap;       // customer mode: the add-customer link
    bool showSelectedItem = true;            // customer mode
};

// The one process-wide handle on the keyless drop-down that is on screen.
class SearchableDropdownGlobalKey
{
public:
    SearchableDropdownState *currentState() const { return _state; }

private:
    friend class SearchableDropdownState;
    QPointer<SearchableDropdownState> _state;
};

// A field that shows a text and opens, below itself, a pop-up with a search
// box and at most 30 hits of the owner's filter; choosing a hit reports it
// to the owner. It lives under the cart's holder (InvoiceCubit), on whose
// every state the field and the open pop-up are drawn again. The item type
// is given by SearchableDropdown<T>; this part holds what does not depend on it.
class SearchableDropdownState : public BuildableWidget
{
    Q_OBJECT
public:
    static constexpr int maxShown = 30;
    static constexpr int minRowHeight = 48; // logical pixels

    ~SearchableDropdownState() override;

    // The keyless drop-down on screen, if any.
    static SearchableDropdownGlobalKey &globalKey();
    // Opens the keyless drop-down's pop-up (the F2 shortcut); false when
    // none is on screen.
    static bool openGlobal();
    // Makes F2 inside the host open the keyless drop-down.
    static void installSearchShortcut(QWidget *host);

    // Opens the pop-up exactly as a tap on the closed field does.
    void handleGlobalKeyEvent();
    // Shown items become all items, the count at most 30, the whole search
    // text is selected (typing replaces the last search).
    void initData();

    const QString &label() const { return _label; }
    void setLabel(const QString &label);
    // Customer mode: the selected customer's discount rate for the badge.
    void setDiscount(std::optional<double> rate);
    const SearchableDropdownOptions &options() const { return _options; }
    TextEditingController *controller() const { return _controller; }

    // What the pop-up lists.
    int shownCount() const { return _shownCount; }
    virtual qsizetype shownSize() const = 0;
    virtual QString shownText(qsizetype index) const = 0;
    virtual bool hasSelectedItem() const = 0;
    QStringList shownTexts() const;

    // The open pop-up, or null.
    SearchableDropdownMenu *menu() const { return _menu; }
    // The closed field's parts, for checks.
    bool showsBadge() const;
    bool showsClearMark() const;
    QString badgeText() const;
    QWidget *clearMark() const { return _clear; }

    // What the search box and the pop-up do.
    void searchChanged(const QString &text);
    // Before Enter takes the first hit: a search still being ranked is
    // finished first, so that Enter takes the hit of what was typed.
    void setSettle(std::function<void()> settle) { _settle = std::move(settle); }
    void searchSubmitted();
    void chooseRow(qsizetype index);
    void clearSelection();
    void closeMenu();

protected:
    SearchableDropdownState(QString label, QString emptyText, TextEditingController *controller,
                            SearchableDropdownOptions options, QWidget *parent);

    // Set by SearchableDropdown<T>.
    virtual void resetShownToItems() = 0;
    // False when the filter kept what is shown (a search answered later).
    virtual bool filterShown(const QString &text) = 0;
    virtual void selectShown(std::optional<qsizetype> index, bool pop) = 0;
    virtual void forgetSelectedItem(bool tellOwner) = 0;
    virtual void announceShown() = 0;
    // Customer mode: whether the cart's customer is not the first item.
    virtual bool cartCustomerIsNotFirst() const = 0;
    virtual void takeCartCustomer() = 0;

    void afterSelect(bool pop);
    // The shown items changed: the count, the field and the open pop-up follow.
    void shownChanged();
    void build() override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    InvoiceCubit *_cubit = nullptr;

private:
    friend class SearchableDropdownMenu;
    void findCartHolder();
    void openMenu();
    QMargins padding() const;

    QString _label;
    QString _emptyText;
    std::function<void()> _settle;
    QPointer<TextEditingController> _controller;
    SearchableDropdownOptions _options;
    int _shownCount = 0;
    bool _firstShown = false;
    bool _redrawnByCart = false; // the cart's last state redrew the pop-up
    QMetaObject::Connection _cubitConnection;
    QPointer<SearchableDropdownMenu> _menu;

    AppText *_labelText;
    QWidget *_badge;
    AppText *_badgeText;
    QWidget *_badgeGap;
    QWidget *_clear;
    AppImage *_arrow;

public:
    const QString &emptyText() const { return _emptyText; }
};

// The drop-down over items of type T. The owner gives the items, their
// texts, the filter (which decides the hits and their order), the search
// text and the callback told of every choice (none after clearing).
template <typename T>
class SearchableDropdown : public SearchableDropdownState
{
public:
    using ItemAsString = std::function<QString(const T &)>;
    using Filter = std::function<QList<T>(const QString &)>;
    using OnChanged = std::function<void(const std::optional<T> &)>;

    SearchableDropdown(const QString &label, ItemAsString itemAsString, QList<T> items, const QString &emptyText,
                       OnChanged onChanged, Filter filter, TextEditingController *controller,
                       SearchableDropdownOptions options = {}, QWidget *parent = nullptr)
        : SearchableDropdownState(label, emptyText, controller, std::move(options), parent),
          _itemAsString(std::move(itemAsString)), _items(std::move(items)), _onChanged(std::move(onChanged)),
          _filter(std::move(filter))
    {
        build();
    }

    const QList<T> &items() const { return _items; }
    void setItems(QList<T> items) { _items = std::move(items); }
    const std::optional<T> &selectedItem() const { return _selected; }
    const QList<T> &shown() const { return _shown; }
    // The hits of a search the owner ranked later (the search text has not
    // changed since): they replace what the pop-up lists.
    void showHits(QList<T> hits)
    {
        _shown = std::move(hits);
        if constexpr (std::is_same_v<T, Product>) {
            if (_shown.isEmpty() && options().isProduct && controller())
                _shown.append(provisionalProduct(controller()->text()));
        }
        shownChanged();
    }

    qsizetype shownSize() const override { return _shown.size(); }
    QString shownText(qsizetype index) const override
    {
        return index >= 0 && index < _shown.size() && _itemAsString ? _itemAsString(_shown.at(index)) : QString();
    }
    bool hasSelectedItem() const override { return _selected.has_value(); }

    // The product offered when a product search matches nothing: named
    // exactly as typed, sold by the piece, price and cost 0, tax rate 15.
    static Product provisionalProduct(const QString &typed)
    {
        Product p;
        p.availableCount = 0;
        p.tax = JsonNumber(0.0);
        p.tax2 = JsonNumber(0.0);
        p.count = 1;
        p.oPrice = 0;
        p.arName = typed;
        p.enName = typed;
        p.unitName = QStringLiteral("قطعه");
        p.cost = 0;
        p.taxRate = 15;
        p.taxType = true;
        p.taxStatus = 1;
        return p;
    }

protected:
    void resetShownToItems() override { _shown = _items; }
    bool filterShown(const QString &text) override
    {
        QList<T> next = _filter ? _filter(text) : _items;
        if (next.isSharedWith(_shown) && !next.isEmpty())
            return false;
        _shown = std::move(next);
        if constexpr (std::is_same_v<T, Product>) {
            if (_shown.isEmpty() && options().isProduct)
                _shown.append(provisionalProduct(text));
        }
        return true;
    }
    void selectShown(std::optional<qsizetype> index, bool pop) override
    {
        if (!index || *index < 0 || *index >= _shown.size())
            return;
        const T item = _shown.at(*index);
        if (controller())
            controller()->clear();
        _selected = item;
        if (_onChanged)
            _onChanged(item);
        afterSelect(pop);
    }
    void forgetSelectedItem(bool tellOwner) override
    {
        if (tellOwner && _onChanged)
            _onChanged(std::nullopt);
        if (controller())
            controller()->clear();
        _selected.reset();
        _shown = _items;
    }
    void announceShown() override
    {
        if (_cubit)
            _cubit->filterItems(_shown);
    }
    bool cartCustomerIsNotFirst() const override
    {
        if constexpr (std::is_same_v<T, Customer>) {
            if (_items.isEmpty())
                return false;
            const Customer &cart = _cubit ? _cubit->selectedCustomer() : InvoiceCubit::selectedCustomerS();
            return cart.id != _items.first().id;
        } else {
            return false;
        }
    }
    void takeCartCustomer() override
    {
        if constexpr (std::is_same_v<T, Customer>)
            _selected = _cubit ? _cubit->selectedCustomer() : InvoiceCubit::selectedCustomerS();
    }

private:
    ItemAsString _itemAsString;
    QList<T> _items;
    OnChanged _onChanged;
    Filter _filter;
    std::optional<T> _selected;
    QList<T> _shown;
};

// The pop-up of a drop-down: a layer over the window (a pop-up route when
// the drop-down is inside the navigator) with the panel under the field.
// A press outside the panel or Escape closes it without a choice.
class SearchableDropdownMenu : public QWidget
{
    Q_OBJECT
public:
    explicit SearchableDropdownMenu(SearchableDropdownState *dropdown);
    ~SearchableDropdownMenu() override;

    void open();
    void close();
    // Lists the drop-down's shown items again.
    void rebuildHits();

    QWidget *panel() const { return _panel; }
    class QLineEdit *searchBox() const { return _search; }
    // The rows of the hit list (one per hit, or the one empty row).
    QList<QWidget *> rows() const;
    QWidget *addCustomerLink() const { return _addCustomer; }
    // Shows the controller's text and selection in the search box.
    void syncFromController();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<SearchableDropdownState> _dropdown;
    QWidget *_panel;
    class QScrollArea *_scroll;
    QLineEdit *_search;
    QWidget *_hits;
    QWidget *_addCustomer = nullptr;
    QList<QWidget *> _rows;
    QPointer<QWidget> _host;
    bool _asRoute = false;
    bool _closing = false;
    bool _syncing = false;
    FocusReturn _focusReturn;
};
