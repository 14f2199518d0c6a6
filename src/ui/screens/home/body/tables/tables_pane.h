#pragma once

#include <QObject>

class Session;
class AppFormField;
class InvoiceCubit;
class PayCubit;
class QStackedWidget;
class QWidget;
class SectionBar;
class TablesCubit;
class TablesGrid;

// The tables view of the products pane, in two parts the pane places: the
// bar (section chips and the table-number field) beside the products/tables
// switch, and the body (the grid of table cards, a spinner while tables
// load, "no_tables" when there are none). It follows TablesCubit's states.
class TablesPane : public QObject
{
    Q_OBJECT
public:
    TablesPane(Session &session, TablesCubit *tables, InvoiceCubit *invoice, PayCubit *pay, QWidget *barParent,
               QWidget *bodyParent);

    QWidget *bar() const { return _bar; }
    QWidget *body() const;
    SectionBar *sections() const { return _sections; }
    AppFormField *searchField() const { return _search; }
    TablesGrid *grid() const { return _grid; }
    // Which body page shows: 0 grid, 1 loading, 2 no tables.
    int page() const;

private:
    void tablesChanged(const QString &state);

    TablesCubit *_tables;
    QWidget *_bar = nullptr;
    SectionBar *_sections = nullptr;
    AppFormField *_search = nullptr;
    QStackedWidget *_body = nullptr;
    TablesGrid *_grid = nullptr;
};
