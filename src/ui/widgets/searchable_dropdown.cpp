/*
 * Drives a drop-down with a search box: the closed field paints its label, badge and clear mark,
 * and each opening builds a fresh pop-up with the box and the hits. Typed text goes from the
 * pop-up to the controller and then to the field, where filterShown narrows the hits; the field
 * caps their number and has the pop-up rebuild its rows. A clicked row or Enter comes back to the
 * field as a selection. Controller changes made elsewhere flow into the box instead, with a flag
 * that stops the echo. The pop-up can vanish while the field lives, so the field checks its
 * pointer before use.
 */
#include "ui/widgets/searchable_dropdown.h"

#include <algorithm>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QAbstractListModel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "base/log.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

using namespace size_literals;

namespace {

// The outlined clear mark of the closed field.
class ClearMark : public QWidget
{
public:
    explicit ClearMark(std::function<void()> onTap, QWidget *parent) : QWidget(parent), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const int side = std::max(8, (10_sp).rounded());
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of one pixel leaves room for the outer half of the ring's stroke, which would
        // otherwise be cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(AppColors::grey(), std::max(1.0, box.width() / 10)));
        p.drawEllipse(box);
        const QRectF cross = box.adjusted(box.width() * 0.32, box.height() * 0.32, -box.width() * 0.32,
                                          -box.height() * 0.32);
        p.drawLine(cross.topLeft(), cross.bottomRight());
        p.drawLine(cross.topRight(), cross.bottomLeft());
    }
    // Accepting the press makes this mark receive the release too. Left unaccepted, the press
    // would go on to the field, whose own release handler opens the menu.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // Letting go outside the mark cancels the tap, as with an ordinary button.
        if (rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The green badge of the closed field.
class Badge : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), (3_r).px(), (3_r).px());
        p.fillPath(path, AppColors::green());
    }
};

} // namespace

// The hits' texts, one row each. New texts change only the rows whose text
// differs, so the list view repaints those alone.
class SearchableDropdownHits : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_texts.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= _texts.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return _texts.at(index.row());
        return {};
    }
    // True when the number of rows changed.
    bool setTexts(const QStringList &texts)
    {
        // Rows both lists have are compared one by one, then the tail is added or removed. Going
        // from 3 to 5 texts checks rows 0 to 2 and inserts rows 3 to 4; going from 5 to 3 removes
        // rows 3 to 4.
        const int before = int(_texts.size()), after = int(texts.size());
        const int common = std::min(before, after);
        for (int i = 0; i < common; ++i)
            if (_texts.at(i) != texts.at(i)) {
                _texts[i] = texts.at(i);
                const QModelIndex at = index(i);
                Q_EMIT dataChanged(at, at, {Qt::DisplayRole});
            }
        if (after > before) {
            // The model must announce the row range before the list changes and close it after, or
            // the view's idea of the rows goes out of step with _texts.
            beginInsertRows({}, before, after - 1);
            _texts.append(texts.mid(before));
            endInsertRows();
        } else if (after < before) {
            beginRemoveRows({}, after, before - 1);
            _texts.resize(after);
            endRemoveRows();
        }
        return after != before;
    }

private:
    QStringList _texts;
};

namespace {

// A row of the hit list: the item's text as it came (a back-office name,
// never translated) in the list's text style, 2 width units of padding, at
// least a row's height; the row under the pointer is highlighted.
class HitDelegate : public QStyledItemDelegate
{
public:
    explicit HitDelegate(QWidget *view) : QStyledItemDelegate(view), _view(view)
    {
        // Font and padding are worked out once here. The pop-up and its delegate are made anew at
        // each opening, so they pick up the scale of that moment.
        TextStyle style = AppTextStyles::regular_12();
        style.height = 1.0;
        _font = style.font();
        _pad = (2_w).rounded();
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = themeOf(_view);
        // The highlight goes first, so that the text is drawn over it.
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, theme.highlightColor);
        painter->save();
        painter->setFont(_font);
        painter->setPen(theme.primaryColorDark);
        const QRect box = option.rect.adjusted(_pad, _pad, -_pad, -_pad);
        painter->drawText(box, int(QStyle::visualAlignment(option.direction, Qt::AlignLeading | Qt::AlignVCenter)) | Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view may ask for a size before the option carries a rectangle; then the view's own
        // width is used. The lower bound of 1 keeps the wrapping width positive.
        const int width = std::max(1, option.rect.width() > 0 ? option.rect.width() : _view->width());
        // The very tall box lets the text wrap over as many lines as it needs, so the result is
        // its true height. Text 30 high with a padding of 2 asks for 34, unless minRowHeight is
        // larger.
        const QRect text = QFontMetrics(_font).boundingRect(QRect(0, 0, std::max(1, width - 2 * _pad), 100000),
                                                            Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        return {width, std::max(SearchableDropdownState::minRowHeight, text.height() + 2 * _pad)};
    }

private:
    QWidget *_view;
    QFont _font;
    int _pad;
};

} // namespace

// ---------------------------------------------------------------- the field

SearchableDropdownState::SearchableDropdownState(QString label, QString emptyText, TextEditingController *controller,
                                                 SearchableDropdownOptions options, QWidget *parent)
    : BuildableWidget(parent), _label(std::move(label)), _emptyText(std::move(emptyText)), _controller(controller),
      _options(std::move(options))
{
    // A field with a key is named by it and stays out of the global slot, so openGlobal cannot
    // reach it.
    if (_options.key) {
        setObjectName(*_options.key);
    } else {
        setObjectName(QStringLiteral("SearchableDropdown"));
        // One keyless drop-down at a time: a second one is a mistake of the
        // screen; it works, but F2 keeps opening the first.
        if (globalKey()._state)
            qCWarning(lcApp) << "a second keyless searchable drop-down; F2 opens the first one";
        else
            globalKey()._state = this;
    }
    setCursor(Qt::PointingHandCursor);

    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    _labelText = new AppText(AppTextOptions{.text = _label, .size = 8_sp, .maxLines = 1}, this);
    // Clicks pass through the label to the field behind it, which opens the menu.
    _labelText->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_labelText, 1);

    auto *end = new QHBoxLayout;
    end->setSpacing(0);
    _badgeBox = new Badge(this);
    auto *badgeLayout = new QHBoxLayout(_badgeBox);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    TextStyle badgeStyle = AppTextStyles::regular_14();
    _badgeText = new AppText(AppTextOptions{.color = AppColors::white(), .style = badgeStyle,
                                            .textAlign = Qt::AlignCenter, .mainAxisAlignment = Qt::AlignCenter},
                             _badgeBox);
    badgeLayout->addWidget(_badgeText);
    end->addWidget(_badgeBox);
    _badgeGap = new QWidget(this);
    end->addWidget(_badgeGap);
    _clear = new ClearMark([this] { clearSelection(); }, this);
    end->addWidget(_clear);
    end->addSpacing((5_w).rounded());
    _arrow = new AppImage(AppImageOptions{.imagePath = QStringLiteral("assets/icons/arrow_down_fill.svg"),
                                          .width = 2.5, .boxFit = BoxFit::Contain},
                          this);
    _arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    end->addWidget(_arrow);
    row->addLayout(end);

    // The field listens for its whole life and forwards to the pop-up only while there is one.
    // With this as the context the connection ends with the field, even if the controller lives
    // on.
    if (_controller)
        connect(_controller, &TextEditingController::changed, this, [this] {
            if (_menu)
                _menu->syncFromController();
        });
    // build() runs from SearchableDropdown<T>'s constructor, once the item part exists.
}

SearchableDropdownState::~SearchableDropdownState()
{
    // Torn down with its screen, maybe with what had the keyboard.
    if (_menu)
        _menu->closeWithField();
    // Only the holder empties the slot. A second keyless field, which never got it, must leave the
    // first one registered.
    if (globalKey()._state == this)
        globalKey()._state = nullptr;
}

SearchableDropdownGlobalKey &SearchableDropdownState::globalKey()
{
    // A single slot shared by all the drop-downs, created on first use.
    static SearchableDropdownGlobalKey key;
    return key;
}

bool SearchableDropdownState::openGlobal()
{
    // Returns false when no keyless field is registered or it is not visible, so the caller can
    // tell that nothing opened.
    SearchableDropdownState *state = globalKey().currentState();
    if (!state || !state->isVisible())
        return false;
    state->handleGlobalKeyEvent();
    return true;
}

void SearchableDropdownState::installSearchShortcut(QWidget *host)
{
    // The shortcut belongs to the host and goes with it. Its context limits F2 to times when the
    // keyboard focus is in the host or one of its children.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F2), host);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, host, [] { openGlobal(); });
}

void SearchableDropdownState::handleGlobalKeyEvent() { openMenu(); }

void SearchableDropdownState::setLabel(const QString &label)
{
    _label = label;
    build();
}

void SearchableDropdownState::setEmptyLink(const QString &translation, std::function<void()> onTap)
{
    _emptyLink = translation;
    _emptyLinkTap = std::move(onTap);
}

QStringList SearchableDropdownState::shownTexts() const
{
    QStringList texts;
    // Both bounds are needed: _shownCount caps the rows, while the size check protects against a
    // count left over from a longer hit list.
    for (qsizetype i = 0; i < _shownCount && i < shownSize(); ++i)
        texts << shownText(i);
    return texts;
}

void SearchableDropdownState::refresh()
{
    // For changes from outside the search: the closed field is redrawn, and the rows too if the
    // pop-up is open. _shownCount is left as it was.
    build();
    if (_menu)
        _menu->rebuildHits();
}

void SearchableDropdownState::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    if (!_firstShown) {
        // Set before the timer is started, so hiding and showing the field again does not
        // initialise it a second time.
        _firstShown = true;
        // After the first frame, as the hit list is filled then.
        QTimer::singleShot(0, this, [self = QPointer<SearchableDropdownState>(this)] {
            if (!self)
                return;
            // The hits are reset before the owner's selection is taken, and the last build shows
            // what that selection changed in the badge and the clear mark.
            self->initData();
            if (self->_options.showSelectedItem)
                self->takeOwnerSelection();
            self->build();
        });
    }
}

void SearchableDropdownState::initData()
{
    // The order matters: the count is taken from the list as it is after the reset. It is the
    // smaller of maxShown and the number of items, so a short list is shown whole.
    resetShownToItems();
    _shownCount = int(std::min<qsizetype>(maxShown, shownSize()));
    // With the old search text selected, the first key typed replaces it. The pop-up copies this
    // selection from the controller when it opens.
    if (_controller)
        _controller->selectAll();
    build();
}

QMargins SearchableDropdownState::padding() const
{
    // Margins given by the caller are used as they are, without mirroring. Only the default ones
    // swap their start and end for right-to-left layouts.
    if (_options.contentPadding)
        return *_options.contentPadding;
    const int start = (15_w).rounded(), end = (10_w).rounded(), v = (3_h).rounded();
    return layoutDirection() == Qt::RightToLeft ? QMargins(end, v, start, v) : QMargins(start, v, end, v);
}

bool SearchableDropdownState::showsBadge() const
{
    return !badgeText().isEmpty();
}

bool SearchableDropdownState::showsClearMark() const
{
    // Without a predicate there is no clear mark. It is asked again at each build, so a change of
    // selection needs a build to show.
    return _clearable && _clearable();
}

QString SearchableDropdownState::badgeText() const
{
    // No function and no value both come out as the empty text, which showsBadge and build read as
    // no badge.
    return _badge ? _badge().value_or(QString()) : QString();
}

void SearchableDropdownState::build()
{
    // The margins are set at each build because they depend on the layout direction, which may
    // have changed since the last one.
    if (auto *row = qobject_cast<QHBoxLayout *>(layout()))
        row->setContentsMargins(padding());
    _labelText->setText(_label);
    _labelText->restyle([this](AppTextOptions &o) { o.color = themeOf(this).primaryColorDark; });

    const QString text = badgeText();
    const bool badge = !text.isEmpty();
    _badgeBox->setVisible(badge);
    _badgeGap->setVisible(badge);
    if (badge) {
        _badgeBox->setFixedSize((20_w).rounded(), (13_h).rounded());
        const int pad = (4_r).rounded();
        _badgeBox->layout()->setContentsMargins(pad, 0, pad, 0);
        // The text is scaled down until it fits the badge.
        const QSizeF room(std::max(1, _badgeBox->width() - 2 * pad), std::max(1, _badgeBox->height()));
        // Measuring starts from the unscaled style each time, so repeated builds do not shrink the
        // text further and further.
        QFont font = AppTextStyles::regular_14().font();
        const QFontMetricsF metrics(font);
        // The tighter direction wins, and text is never enlarged. With room for 12 by 13, a text
        // 22 wide and 16 high gives 12/24 = 0.5 and 13/16 = 0.81, so a 14 pixel font is drawn at
        // 7.
        const double scale = std::min({1.0, room.width() / std::max(1.0, metrics.horizontalAdvance(text) + 2),
                                       room.height() / std::max(1.0, metrics.height())});
        // A font sized in points reports a pixel size of -1, so its point size is scaled instead.
        const double size = std::max(1.0, font.pixelSize() > 0 ? font.pixelSize() * scale : font.pointSizeF() * scale);
        _badgeText->setText(text);
        _badgeText->restyle([size](AppTextOptions &o) { o.size = Length(size); });
        _badgeGap->setFixedWidth((2_w).rounded());
    }
    _clear->setVisible(showsClearMark());
    _clear->setFixedSize(_clear->sizeHint());
    update();
}

void SearchableDropdownState::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = (6_r).px();
    QPainterPath path;
    // The half-pixel inset puts a border one pixel wide onto whole pixels and keeps it inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, themeOf(this).primaryColor);
    if (_options.border) {
        p.setPen(*_options.border);
        p.drawPath(path);
    }
}

void SearchableDropdownState::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The menu opens on release, and only if the pointer is still over the field, so dragging away
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openMenu();
}

void SearchableDropdownState::openMenu()
{
    // The hits are reset to all items before the pop-up is made, since its constructor already
    // reads them. A pop-up that is still open is closed first, so that two are not open at once.
    initData();
    if (_menu)
        _menu->close();
    _menu = new SearchableDropdownMenu(this);
    _menu->open();
}

void SearchableDropdownState::closeMenu()
{
    if (_menu)
        _menu->close();
}

void SearchableDropdownState::searchChanged(const QString &text)
{
    qCDebug(lcApp) << "drop-down search:" << text.size() << "characters"; // may be a customer's name or phone
    // When filterShown returns false, neither the rows are rebuilt nor the owner told.
    if (filterShown(text))
        shownChanged();
}

void SearchableDropdownState::shownChanged()
{
    // The count must be brought up to date before the pop-up rebuilds, because shownTexts reads
    // it.
    _shownCount = int(std::min<qsizetype>(maxShown, shownSize()));
    build();
    // The list shows the hits at once; the owner hears of them after.
    if (_menu)
        _menu->rebuildHits();
    // Announcing can run the owner's code, which may delete this field. The guarded pointer is
    // checked before any member is touched again or the signal is sent.
    QPointer<SearchableDropdownState> self(this);
    announceShown();
    if (!self)
        return;
    qCDebug(lcApp) << "drop-down hits:" << shownSize();
    Q_EMIT hitsShown();
}

void SearchableDropdownState::searchSubmitted()
{
    // Enter on an empty box selects nothing; otherwise the first item of the unfiltered list would
    // be taken.
    if (!_controller || _controller->text().isEmpty())
        return;
    // Runs before the hits are counted, so the selection below works on the list as _settle leaves
    // it.
    if (_settle)
        _settle();
    // Enter takes the first hit, row 0. Without a hit the selection is still carried out, but with
    // no index.
    selectShown(shownSize() > 0 ? std::optional<qsizetype>(0) : std::nullopt, _options.showSelectedItem);
}

void SearchableDropdownState::chooseRow(qsizetype index)
{
    // As any pop-up menu: the choice closes it, then the item is selected.
    closeMenu();
    selectShown(index, false);
}

void SearchableDropdownState::afterSelect(bool pop)
{
    // Only an open list takes the keyboard back: a closed one (a row was
    // chosen) would hold it in a hidden field that is about to go.
    if (!pop && _menu && _menu->isVisible() && _menu->searchBox())
        _menu->searchBox()->setFocus();
    // After a selection the filter is dropped: the hits are all items again, capped as at the
    // start, and an open pop-up shows them at once.
    resetShownToItems();
    _shownCount = int(std::min<qsizetype>(maxShown, shownSize()));
    build();
    if (_menu)
        _menu->rebuildHits();
    // Closing comes last, since the steps above still use the pop-up.
    if (pop)
        closeMenu();
}

void SearchableDropdownState::clearSelection()
{
    // Forgetting the item may end with this field deleted, so the count and the build follow only
    // if it still exists.
    QPointer<SearchableDropdownState> self(this);
    forgetSelectedItem(true);
    if (!self)
        return;
    _shownCount = int(std::min<qsizetype>(maxShown, shownSize()));
    build();
}

// ---------------------------------------------------------------- the pop-up

SearchableDropdownMenu::SearchableDropdownMenu(SearchableDropdownState *dropdown) : _dropdown(dropdown)
{
    // The pop-up covers its whole host in order to catch clicks beside the panel. Having no
    // background of its own, it lets the screen show through around the panel.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    _panel = new QWidget(this);
    _panel->setObjectName(QStringLiteral("SearchableDropdownPanel"));
    _panel->setAutoFillBackground(true);
    QPalette palette = _panel->palette();
    palette.setColor(QPalette::Window, themeOf(dropdown).cardColor);
    _panel->setPalette(palette);
    auto *panelLayout = new QVBoxLayout(_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    _scroll = new QScrollArea(_panel);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport { background: %2; }"
                                          " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                                          " QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 20px; }"
                                          " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }")
                               .arg(AppColors::grey().name(), themeOf(dropdown).cardColor.name()));
    panelLayout->addWidget(_scroll);

    // Made without a parent, as the scroll area takes ownership when setWidget is called further
    // down.
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    auto *searchRow = new QWidget(column);
    auto *searchLayout = new QVBoxLayout(searchRow);
    const int v = (5_h).rounded();
    searchLayout->setContentsMargins(0, v, 0, v);
    _search = new QLineEdit(searchRow);
    _search->setPlaceholderText(dropdown->label());
    const AppTheme &theme = themeOf(dropdown);
    _search->setFont(AppTextStyles::regular_12().font());
    // The caller's padding applies to the search box as well as to the closed field. The style
    // sheet below takes the four sides in the order top, right, bottom, left.
    QMargins pad = dropdown->options().contentPadding.value_or(
        QMargins((5_w).rounded(), (3_h).rounded(), (5_w).rounded(), (3_h).rounded()));
    _search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: %4px; padding: %5px %6px %7px %8px; }")
                               .arg(theme.primaryColor.name(QColor::HexArgb), theme.primaryColorDark.name(QColor::HexArgb),
                                    theme.primaryColorDark.name(QColor::HexArgb))
                               .arg((7_r).rounded())
                               .arg(pad.top())
                               .arg(pad.right())
                               .arg(pad.bottom())
                               .arg(pad.left()));
    // A long hit list squeezes the column to the panel: the box keeps a
    // whole line of its text inside its padding and border.
    _search->setMinimumHeight(QFontMetrics(_search->font()).height() + pad.top() + pad.bottom() + 6);
    searchLayout->addWidget(_search);
    // A row's height, or more when the field and its margins need more: a
    // fixed minimum alone would let a squeezed list cut the field's line.
    searchRow->setMinimumHeight(
        std::max(SearchableDropdownState::minRowHeight, searchLayout->totalMinimumSize().height()));
    columnLayout->addWidget(searchRow);

    // The hits: a list view as tall as its rows (the pop-up scrolls as a
    // whole), painting its rows itself.
    _hits = new SearchableDropdownHits(this);
    _list = new QListView(column);
    _list->setObjectName(QStringLiteral("SearchableDropdownHits"));
    _list->setModel(_hits);
    _list->setItemDelegate(new HitDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    // Clicking a row must not take the keyboard from the search box, where typing goes on.
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is always given its full height, so the outer scroll area does the scrolling and a
    // second bar would have nothing to do.
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setResizeMode(QListView::Adjust);
    // The pop-up's card colour shows through.
    _list->setAutoFillBackground(false);
    _list->viewport()->setAutoFillBackground(false);
    QPalette listPalette = _list->palette();
    listPalette.setColor(QPalette::Base, theme.cardColor);
    _list->setPalette(listPalette);
    // The delegate highlights the row under the pointer, which needs mouse moves reported without
    // a button held down.
    _list->setMouseTracking(true);
    _list->viewport()->setAttribute(Qt::WA_Hover);
    _list->viewport()->setCursor(Qt::PointingHandCursor);
    _list->setLayoutDirection(dropdown->layoutDirection());
    columnLayout->addWidget(_list);
    // A row number is also the index into the field's hits, since the rows are filled from
    // shownTexts in the same order.
    connect(_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (_dropdown)
            _dropdown->chooseRow(index.row());
    });

    // Nothing found: the translated empty text, and the owner's link.
    _empty = new QWidget(column);
    _empty->setMinimumHeight(SearchableDropdownState::minRowHeight);
    auto *emptyLayout = new QHBoxLayout(_empty);
    emptyLayout->addStretch();
    emptyLayout->addWidget(new AppText(AppTextOptions{.translation = dropdown->emptyText(),
                                                      .color = theme.primaryColorDark,
                                                      .style = AppTextStyles::regular_12()},
                                       _empty));
    // The link is read once, here. A setEmptyLink made while the pop-up is open shows at the next
    // opening.
    if (!dropdown->emptyLinkText().isEmpty()) {
        auto *link = new AppText(AppTextOptions{.translation = dropdown->emptyLinkText(),
                                                .color = AppColors::primaryColorLight(),
                                                .style = AppTextStyles::regular_12(),
                                                .onTap = dropdown->emptyLinkTap()},
                                 _empty);
        link->setCursor(Qt::PointingHandCursor);
        emptyLayout->addWidget(link);
        _emptyLink = link;
    }
    emptyLayout->addStretch();
    columnLayout->addWidget(_empty);
    columnLayout->addStretch();
    _scroll->setWidget(column);
    column->setAutoFillBackground(false); // the viewport's card colour shows through

    syncFromController();
    // textEdited reports only what the user types, not setText, so filling the box from the
    // controller does not start a search.
    connect(_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!_dropdown)
            return;
        // Setting the controller's text makes it report a change, which the field sends back to
        // syncFromController. The flag stops that echo, which could otherwise move the cursor
        // while the user types.
        _syncing = true;
        if (TextEditingController *c = _dropdown->controller())
            c->setText(text);
        _syncing = false;
        _dropdown->searchChanged(text);
    });
    connect(_search, &QLineEdit::returnPressed, this, [this] {
        if (_dropdown)
            _dropdown->searchSubmitted();
    });
    // This first call fills the rows and their height. There is no host yet, so place returns
    // early and open does the positioning.
    rebuildHits();
}

SearchableDropdownMenu::~SearchableDropdownMenu()
{
    // The host can outlive the pop-up, or be gone already, in which case the pointer is null.
    if (_host)
        _host->removeEventFilter(this);
}

void SearchableDropdownMenu::syncFromController()
{
    if (_syncing || !_dropdown || !_dropdown->controller())
        return;
    TextEditingController *c = _dropdown->controller();
    // Equal text is left alone, because setText would drop the selection and move the cursor.
    if (_search->text() != c->text())
        _search->setText(c->text());
    const qsizetype start = c->selectionStart(), end = c->selectionEnd();
    // A selection from 0 to 5 marks five characters. Equal ends mean no selection, and only the
    // cursor is placed.
    if (start != end)
        _search->setSelection(int(start), int(end - start));
    else
        _search->setCursorPosition(int(end));
}

void SearchableDropdownMenu::open()
{
    QWidget *field = _dropdown;
    // Must come before the search box takes the focus, or the pop-up would remember its own box.
    _focusReturn.remember();
    Navigator *navigator = Navigator::of(field);
    // The pop-up becomes a route only if the field really sits inside the navigator. Otherwise it
    // is laid over the field's window as a plain child.
    _asRoute = navigator && navigator->isAncestorOf(field);
    if (_asRoute) {
        _host = navigator;
        navigator->push(std::make_unique<Route>(RouteSettings{}, [this] { return this; }, Route::Kind::Popup));
    } else {
        _host = field->window();
        // Changing the parent hides a widget, so the explicit show below is needed.
        setParent(_host);
        setGeometry(_host->rect());
        show();
    }
    // Watching the host lets the panel follow the field when the host is resized.
    _host->installEventFilter(this);
    raise();
    place();
    _search->setFocus(Qt::PopupFocusReason);
    // Repeated once the box has the focus, so that it ends with the controller's text and
    // selection.
    syncFromController();
}

void SearchableDropdownMenu::close()
{
    // Giving back the focus or removing the route may lead here again; the flag makes a second
    // call do nothing.
    if (_closing)
        return;
    _closing = true;
    // As any pop-up list: the keyboard goes back to what had it when it opened.
    _focusReturn.giveBack(this);
    // As a route the pop-up is taken away through the navigator. If no route is found for it, it
    // falls through to the plain way of hiding and deleting.
    if (_asRoute) {
        if (Navigator *navigator = qobject_cast<Navigator *>(_host.data()))
            if (Route *route = navigator->routeOf(this)) {
                navigator->removeRoute(route);
                return;
            }
    }
    hide();
    // Deletion waits for the event loop, because close can run inside a signal or event of the
    // pop-up or its children, such as a click on a row.
    deleteLater();
}

void SearchableDropdownMenu::closeWithField()
{
    // The field is being destroyed, so the remembered focus is dropped first and close has nothing
    // to give back.
    _focusReturn.forget();
    close();
}

void SearchableDropdownMenu::place()
{
    // Without a field or a host there is nothing to measure against. This is the normal case while
    // the constructor runs.
    if (!_dropdown || !_host)
        return;
    if (!_asRoute)
        setGeometry(_host->rect());
    QWidget *field = _dropdown;
    // The panel hangs from the field's lower left corner: a field at y 100 that is 40 high puts it
    // at y 140 of the parent, which is then turned into the pop-up's own coordinates.
    const QPoint topLeft = field->mapTo(this->parentWidget() ? this->parentWidget() : _host.data(), QPoint(0, field->height()));
    const QPoint inMe = mapFromParent(topLeft);
    const int width = field->width();
    // With a field 40 high and 150_h equal to 150 pixels the limit is 190. A column that wants 300
    // is cut to 190 and scrolls, while one that wants 120 gets 120.
    const int maxHeight = field->height() + int((150_h).px());
    QWidget *column = _scroll->widget();
    // Only a new width calls for measuring the rows again, which spares that work when the panel
    // merely moves. The layout is activated first so that the list has its new width when its rows
    // are measured.
    if (column->width() != width) {
        column->setFixedWidth(width);
        // The rows' heights follow the width (a long name wraps).
        column->layout()->activate();
        _list->setFixedHeight(listHeight());
    }
    column->adjustSize();
    const int wanted = column->sizeHint().height();
    _panel->setGeometry(inMe.x(), inMe.y(), width, std::min(wanted, maxHeight));
    _panel->raise();
}

QWidget *SearchableDropdownMenu::emptyLink() const
{
    // The link counts only while the empty row is on show, and it is null as well when the owner
    // set none.
    return _empty->isHidden() ? nullptr : _emptyLink;
}

void SearchableDropdownMenu::rebuildHits()
{
    if (!_dropdown)
        return;
    const bool none = _dropdown->shownSize() == 0;
    // Read before the visibility changes below, since the comparison needs the old state.
    const bool wasNone = _list->isHidden();
    const bool countChanged = _hits->setTexts(_dropdown->shownTexts());
    _list->setHidden(none);
    _empty->setHidden(!none);
    // A new number of rows changes the list's height and the panel's.
    if (countChanged || none != wasNone || !_fitted)
        fitList();
}

int SearchableDropdownMenu::listHeight() const
{
    // Adds up the delegate's row heights: rows of 24, 24 and 40 give 88, and no rows give 0. The
    // rows are capped by the field, so the loop stays short.
    int height = 0;
    for (int row = 0; row < _hits->rowCount(); ++row)
        height += _list->sizeHintForRow(row);
    return height;
}

void SearchableDropdownMenu::fitList()
{
    // The list's height is set before place, which reads the column's size hint to size the panel.
    _list->setFixedHeight(listHeight());
    _fitted = true;
    place();
}

void SearchableDropdownMenu::mousePressEvent(QMouseEvent *event)
{
    // A press beside the panel closes the pop-up and is used up by it, so the same click does not
    // also press what lies beneath.
    event->accept();
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
}

void SearchableDropdownMenu::keyPressEvent(QKeyEvent *event)
{
    // Escape closes without selecting anything; other keys get the default handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SearchableDropdownMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the resize before the host has handled it. Waiting for the event loop lets
    // the host lay out its children first, and the timer is dropped if the pop-up is deleted
    // meanwhile.
    if (watched == _host && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { place(); });
    return QWidget::eventFilter(watched, event);
}
