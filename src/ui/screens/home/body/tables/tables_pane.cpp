/*
 * Builds the bar with sections and search and the stacked body, then keeps them in step with the
 * cubit. Typed text goes to the cubit; its state changes come back through tablesChanged(), which
 * refreshes the grid and picks the page to show. Bar and body are given separate parents, while
 * the pane object itself belongs to the body's.
 */
#include "ui/screens/home/body/tables/tables_pane.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "ui/screens/home/body/pane_parts.h"
#include "ui/screens/home/body/tables/section_bar.h"
#include "ui/screens/home/body/tables/table_grid_model.h"
#include "ui/screens/home/body/tables/tables_grid.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"

namespace {
// Named apart from the products pane's pages: both files share a compile batch.
enum TablesPaneShows { ShowGrid, ShowLoading, ShowEmpty };
}

TablesPane::TablesPane(Session &session, TablesCubit *tables, InvoiceCubit *invoice, PayCubit *pay,
                       QWidget *barParent, QWidget *bodyParent)
    : QObject(bodyParent), _tables(tables)
{
    _bar = new QWidget(barParent);
    auto *row = new QHBoxLayout(_bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _sections = new SectionBar(session, tables, _bar);
    row->addWidget(_sections, 4);
    _search = paneSearchField(
        _bar, QStringLiteral("searchTable"),
        [this](const QString &text) {
            if (_tables)
                _tables->searchTables(text);
        },
        invoice);
    row->addWidget(_search, 1);

    _body = new QStackedWidget(bodyParent);
    _grid = new TablesGrid(session, tables, pay, _body);
    // The pages must be added in the order of TablesPaneShows, since its values serve as stack
    // indexes.
    _body->addWidget(_grid);
    _body->addWidget(paneLoadingPage(_body));
    auto *empty = new QWidget(_body);
    auto *emptyLayout = new QVBoxLayout(empty);
    AppTextOptions none;
    none.translation = QStringLiteral("no_tables");
    emptyLayout->addWidget(new AppText(none, empty), 0, Qt::AlignCenter);
    _body->addWidget(empty);

    if (_tables)
        connect(_tables, &Cubit::stateChanged, this, &TablesPane::tablesChanged);
    // No state change has arrived yet, so the first page is set by a direct call, which needs the
    // sections, grid and pages built above. Without a cubit it ends on the empty page.
    tablesChanged(_tables ? _tables->state() : QString());
}

QWidget *TablesPane::body() const
{
    return _body;
}

int TablesPane::page() const
{
    return _body->currentIndex();
}

void TablesPane::tablesChanged(const QString &state)
{
    if (state.startsWith(QStringLiteral("GetTablesCategories")) || state == QStringLiteral("ChooseCategory"))
        _sections->refresh();
    _grid->gridModel()->refresh();
    // The whole table list decides about the empty page, not the shown rows: a search without a
    // match leaves an empty grid, not "no_tables".
    TablesPaneShows page = ShowGrid;
    if (state == QStringLiteral("GetTablesLoading"))
        page = ShowLoading;
    else if (!_tables || _tables->tables().isEmpty())
        page = ShowEmpty;
    _body->setCurrentIndex(page);
}
