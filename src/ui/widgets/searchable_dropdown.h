#pragma once

#include <QList>
#include <QMargins>
#include <QPen>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/utils/text_editing_controller.h"
#include "ui/helper/rebuild.h"
#include "ui/helper/focus_return.h"

class AppImage;
class AppText;
class QHBoxLayout;
class QListView;
class SearchableDropdownHits;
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
    // True: the owner's selected item is taken after the first frame and
    // Enter closes the list; false: Enter keeps it open for the next item.
    bool showSelectedItem = true;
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
// box over a list view of at most 30 hits of the owner's filter; choosing a
// hit reports it to the owner. The drop-down knows no holder: the screen
// that owns it tells it when to draw again (refresh()), what item it holds
// selected and whom to tell of new hits (the sales screens do it through
// linkToCart(), cart_dropdown_link.h). A keystroke's hits go straight into
// the list's model, which repaints the rows whose text changed. The item
// type is given by SearchableDropdown<T>; this part holds what does not
// depend on it.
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
    // What the owner adds to the closed field and the list, asked again
    // whenever the field is drawn: whether the clear mark shows (none:
    // never), and the badge's text (none, or no text: no badge).
    void setClearable(std::function<bool()> shows) { _clearable = std::move(shows); }
    void setBadge(std::function<std::optional<QString>()> text) { _badge = std::move(text); }
    // A link after the empty text while nothing is found (a translation
    // key), and what a tap on it does.
    void setEmptyLink(const QString &translation, std::function<void()> onTap);
    const QString &emptyLinkText() const { return _emptyLink; }
    const std::function<void()> &emptyLinkTap() const { return _emptyLinkTap; }
    // The owner's state changed: the closed field and the open list are drawn again.
    void refresh();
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

Q_SIGNALS:
    // The list was given hits (a keystroke's, or a search answered later).
    void hitsShown();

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
    // The owner's selected item becomes the selected one.
    virtual void takeOwnerSelection() = 0;

    void afterSelect(bool pop);
    // The shown items changed: the count, the field and the open pop-up follow.
    void shownChanged();
    void build() override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class SearchableDropdownMenu;
    void openMenu();
    QMargins padding() const;

    QString _label;
    QString _emptyText;
    std::function<void()> _settle;
    std::function<bool()> _clearable;
    std::function<std::optional<QString>()> _badge;
    QString _emptyLink;
    std::function<void()> _emptyLinkTap;
    QPointer<TextEditingController> _controller;
    SearchableDropdownOptions _options;
    int _shownCount = 0;
    bool _firstShown = false;
    QPointer<SearchableDropdownMenu> _menu;

    AppText *_labelText;
    QWidget *_badgeBox;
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

    using Announce = std::function<void(const QList<T> &)>;
    using OwnerSelection = std::function<std::optional<T>()>;

    const QList<T> &items() const { return _items; }
    // Told of every new list of hits.
    void setAnnounce(Announce announce) { _announce = std::move(announce); }
    // The item the owner holds selected, taken after the first frame.
    void setOwnerSelection(OwnerSelection selection) { _ownerSelection = std::move(selection); }
    void setItems(QList<T> items) { _items = std::move(items); }
    const std::optional<T> &selectedItem() const { return _selected; }
    const QList<T> &shown() const { return _shown; }
    // The hits of a search the owner ranked later (the search text has not
    // changed since): they replace what the pop-up lists.
    void showHits(QList<T> hits)
    {
        _shown = std::move(hits);
        shownChanged();
    }

    qsizetype shownSize() const override { return _shown.size(); }
    QString shownText(qsizetype index) const override
    {
        return index >= 0 && index < _shown.size() && _itemAsString ? _itemAsString(_shown.at(index)) : QString();
    }
    bool hasSelectedItem() const override { return _selected.has_value(); }

protected:
    void resetShownToItems() override { _shown = _items; }
    bool filterShown(const QString &text) override
    {
        QList<T> next = _filter ? _filter(text) : _items;
        if (next.isSharedWith(_shown) && !next.isEmpty())
            return false;
        _shown = std::move(next);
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
        if (_announce)
            _announce(_shown);
    }
    void takeOwnerSelection() override
    {
        if (_ownerSelection)
            _selected = _ownerSelection();
    }

private:
    ItemAsString _itemAsString;
    QList<T> _items;
    OnChanged _onChanged;
    Filter _filter;
    Announce _announce;
    OwnerSelection _ownerSelection;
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
    // Closes without handing the keyboard back: the field is going.
    void closeWithField();
    // Lists the drop-down's shown items again: the rows whose text changed
    // are repainted.
    void rebuildHits();

    QWidget *panel() const { return _panel; }
    class QLineEdit *searchBox() const { return _search; }
    // The hits, one row each; hidden while there are none.
    QListView *hitList() const { return _list; }
    // The row "nothing found" (with the owner's link); hidden while there are hits.
    QWidget *emptyRow() const { return _empty; }
    // The owner's link in it, while it shows.
    QWidget *emptyLink() const;
    // Shows the controller's text and selection in the search box.
    void syncFromController();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void fitList();
    int listHeight() const;

    QPointer<SearchableDropdownState> _dropdown;
    QWidget *_panel;
    class QScrollArea *_scroll;
    QLineEdit *_search;
    QListView *_list;
    SearchableDropdownHits *_hits;
    QWidget *_empty;
    QWidget *_emptyLink = nullptr;
    QPointer<QWidget> _host;
    bool _asRoute = false;
    bool _closing = false;
    bool _syncing = false;
    bool _fitted = false;
    FocusReturn _focusReturn;
};
