/*
 * Shows the voucher's lines in an editable table and routes edits, tax choices and removals
 * towards the cubit. The delegate creates a text box for amounts or a drop-down for the tax kind,
 * and writes the result through the model's setData. Clicks are sorted by column: one removes the
 * line, another opens the tax list. Each state of the cubit runs refresh, which switches the empty
 * notice and fits the table's height to the number of lines.
 */
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/selected_products_list.h"

#include "core/session/session.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/expense_lines_model.h"
#include "ui/widgets/app_text.h"

namespace expenses {
namespace {

// Editors of the editable cells: amounts take digits and one decimal point
// only; the tax kind is a drop-down that applies its choice at once.
class LineDelegate : public QStyledItemDelegate
{
public:
    LineDelegate(const Session &session, QObject *parent) : QStyledItemDelegate(parent), _session(session) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == ExpenseLinesModel::taxKind) {
            auto *combo = new QComboBox(parent);
            // Position 0 is vatIncluded and position 3 is nonTaxable. setEditorData and
            // setModelData exchange these positions with the model, so reordering this list
            // changes what a stored or sent number means.
            for (TaxType t : {TaxType::vatIncluded, TaxType::vatNotIncluded, TaxType::vatExempt, TaxType::nonTaxable})
                combo->addItem(TaxTypeEx::name(t, _session.language));
            // activated fires for the user's choice only, even if the same entry is picked again,
            // and not for setCurrentIndex. Filling the editor therefore does not commit anything.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                // createEditor is const but the signals are not, hence the cast. commitData must
                // come before closeEditor, because the view reads the choice from the combo while
                // it is still open.
                auto *self = const_cast<LineDelegate *>(this);
                Q_EMIT self->commitData(combo);
                Q_EMIT self->closeEditor(combo);
            });
            return combo;
        }
        auto *line = new QLineEdit(parent);
        line->setAlignment(Qt::AlignCenter);
        // "12", "12." and "12.5" pass; ".5", "-1" and "1.2.3" do not. Being static, the expression
        // is built once for all editors.
        static const QRegularExpression amount(QStringLiteral("^\\d+\\.?\\d*$"));
        // The validator belongs to the line edit and is deleted with it.
        line->setValidator(new QRegularExpressionValidator(amount, line));
        Q_UNUSED(option)
        return line;
    }

    // A click on the tax kind's cell opens its list (the table's clicked);
    // the click is not also a slow second click that opens the closed box later.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (index.column() == ExpenseLinesModel::taxKind && event->type() == QEvent::MouseButtonRelease)
            return true;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // The role holds a position in createEditor's list; a missing value reads as 0, the
            // first entry.
            combo->setCurrentIndex(index.data(Qt::UserRole).toInt());
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(index.data(Qt::EditRole).toString());
            line->selectAll(); // typing replaces the value
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The combo sends its position and the text box its raw text. The result of setData is not
        // checked: a refused text leaves the model's value, which the cell shows again.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentIndex(), Qt::EditRole);
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            model->setData(index, line->text(), Qt::EditRole);
    }

private:
    // Kept by reference, so the session must outlive the table that owns this delegate.
    const Session &_session;
};

} // namespace

SelectedProductsList::SelectedProductsList(const Session &session, AddExpensesCubit *cubit, QWidget *parent)
    : BuildableWidget(parent), _cubit(cubit), _table(new QTableView(this))
{
    setObjectName(QStringLiteral("expenseLines"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Neither setModel nor setItemDelegate takes ownership, so the model and the delegate get the
    // table as parent to be deleted with it.
    auto *model = new ExpenseLinesModel(session, cubit, _table);
    _table->setObjectName(QStringLiteral("expenseLinesTable"));
    _table->setModel(model);
    _table->setItemDelegate(new LineDelegate(session, _table));
    _table->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    _table->setSelectionBehavior(QAbstractItemView::SelectItems);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->verticalHeader()->setVisible(false);
    _table->setAlternatingRowColors(true);
    _table->setShowGrid(false);
    _table->setWordWrap(true);
    QHeaderView *header = _table->horizontalHeader();
    // This sets the mode for every existing section, so it must come after setModel and before the
    // two exceptions below, which it would otherwise overwrite.
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(ExpenseLinesModel::remove, QHeaderView::Fixed);
    header->setSectionResizeMode(ExpenseLinesModel::taxKind, QHeaderView::ResizeToContents);
    // The row number is passed on as the line's position, and the line is removed at once, without
    // a question.
    connect(_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == ExpenseLinesModel::remove)
            _cubit->deleteProduct(index.row());
        else if (index.column() == ExpenseLinesModel::taxKind)
            openTaxList(index);
    });
    _empty = new AppText(AppTextOptions{.translation = QStringLiteral("thereAreNoSelectedProducts"),
                                        .textAlign = Qt::AlignCenter},
                         this);
    _empty->setObjectName(QStringLiteral("expenseLinesEmpty"));
    layout->addWidget(_table);
    layout->addWidget(_empty);
    connect(cubit, &Cubit::stateChanged, this, &SelectedProductsList::refresh);
    build();
}

void SelectedProductsList::openTaxList(const QModelIndex &index)
{
    // The cell is a drop-down to the mouse: one click shows its list (a
    // selected cell alone looked like nothing to click, and its box came only
    // with a second, slow click).
    if (!_table->indexWidget(index))
        _table->edit(index);
    // An open editor counts as the cell's index widget, so the combo just made by edit() is found
    // here. The cast gives null if no combo was opened, and a list already showing is left alone.
    if (auto *combo = qobject_cast<QComboBox *>(_table->indexWidget(index)); combo && !combo->view()->isVisible())
        combo->showPopup();
}

// The minimum height leaves room for all lines: with a header of 30, rows of 24 and 3 lines it is
// 30 + 4 + 72 = 106. With no lines the header and the 4 remain.
void SelectedProductsList::refresh()
{
    const bool none = _cubit->items().isEmpty();
    _empty->setVisible(none);
    // The header stays; the rows follow the lines.
    _table->setMinimumHeight(_table->horizontalHeader()->height() + 4
                             + int(_cubit->items().size()) * _table->verticalHeader()->defaultSectionSize());
}

void SelectedProductsList::build()
{
    // As wide as its heading ("Delete"), at least the icon's room.
    QHeaderView *header = _table->horizontalHeader();
    // The larger width wins: with a scaled width of 20 and a heading that needs 38, the column
    // gets 42. resizeSection can set it because the column's mode is Fixed.
    header->resizeSection(ExpenseLinesModel::remove,
                          std::max(Length::w(14).rounded(), header->sectionSizeHint(ExpenseLinesModel::remove) + 4));
    const AppTheme &theme = themeOf(this);
    // A changed copy of the table's palette is set back, so the other colour roles stay. The
    // transparent base lets the background show through between the coloured alternate rows.
    QPalette p = _table->palette();
    p.setColor(QPalette::AlternateBase, theme.primaryColor);
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, theme.primaryColorDark);
    _table->setPalette(p);
    refresh();
}

} // namespace expenses
