#include "ui/screens/home/body/tables/tables_pane.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "ui/screens/home/body/tables/section_bar.h"
#include "ui/screens/home/body/tables/table_grid_model.h"
#include "ui/screens/home/body/tables/tables_grid.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/search_box.h"

namespace {
enum Page { GridPage, LoadingPage, EmptyPage };
}

TablesPane::TablesPane(TablesCubit *tables, InvoiceCubit *invoice, PayCubit *pay, QWidget *barParent,
                       QWidget *bodyParent)
    : QObject(bodyParent), _tables(tables), _invoice(invoice)
{
    _bar = new QWidget(barParent);
    auto *row = new QHBoxLayout(_bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _sections = new SectionBar(tables, _bar);
    row->addWidget(_sections, 4);
    FormFieldOptions searchOptions;
    searchOptions.hint = QStringLiteral("searchTable");
    searchOptions.size = 10;
    searchOptions.boxHeight = std::max(24.0, Length::h(22).px());
    searchOptions.contentPadding = QMargins(Length::w(6).rounded(), 0, Length::w(6).rounded(), 0);
    searchOptions.formatters = TextInputFormatters{};
    searchOptions.suffixIcon = new SearchBox;
    searchOptions.onChanged = [this](const QString &text) {
        if (_tables)
            _tables->searchTables(text);
    };
    searchOptions.onFieldSubmitted = [this](const QString &) {
        if (_invoice)
            _invoice->refreshFocus();
    };
    searchOptions.onTapOutside = [this](const QPointF &) {
        if (_invoice && _search && _search->lineEdit() && _search->lineEdit()->hasFocus())
            _invoice->refreshFocus();
    };
    _search = formField(_bar, searchOptions);
    row->addWidget(_search, 1);

    _body = new QStackedWidget(bodyParent);
    _grid = new TablesGrid(tables, pay, _body);
    _body->addWidget(_grid);
    auto *loading = new QWidget(_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new AppLoading(30, loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);
    auto *empty = new QWidget(_body);
    auto *emptyLayout = new QVBoxLayout(empty);
    AppTextOptions none;
    none.translation = QStringLiteral("no_tables");
    emptyLayout->addWidget(new AppText(none, empty), 0, Qt::AlignCenter);
    _body->addWidget(empty);

    if (_tables)
        connect(_tables, &Cubit::stateChanged, this, &TablesPane::tablesChanged);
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
    Page page = GridPage;
    if (state == QStringLiteral("GetTablesLoading"))
        page = LoadingPage;
    else if (!_tables || _tables->tables().isEmpty())
        page = EmptyPage;
    _body->setCurrentIndex(page);
}
