#pragma once

#include "ui/helper/rebuild.h"

class AppButton;
class AppCard;
class AppFormField;
class CategoryBar;
class InvoiceCubit;
class Loader;
class ProductsCubit;
class ProductsItem;
class QStackedWidget;
class TablesPane;

// The products pane of the sales screen: the loading bar, the category bar
// with the search field (and the products/tables switch in restaurant mode)
// and the catalogue grid. Finds ProductsCubit and InvoiceCubit above its parent.
class Session;

class Products : public BuildableWidget
{
    Q_OBJECT
public:
    Products(Session &session, QWidget *parent);

    ProductsItem *grid() const { return _grid; }
    CategoryBar *categoryBar() const { return _categories; }
    AppFormField *searchField() const { return _search; }
    Loader *loader() const { return _loader; }
    // The tables view (section bar and table cards); null without tables.
    TablesPane *tablesPane() const { return _tablesPane; }
    // The products/tables switch (restaurant mode).
    AppButton *tablesButton() const { return _tablesButton; }

protected:
    void build() override;
    // The tables switch may have changed in the settings while this pane was away.
    void showEvent(QShowEvent *event) override;

private:
    void productsChanged(const QString &state);
    void refreshTablesButton();

    Session &_session;
    ProductsCubit *_products;
    InvoiceCubit *_invoice;
    AppCard *_card = nullptr;
    Loader *_loader = nullptr;
    AppButton *_tablesButton = nullptr;
    CategoryBar *_categories = nullptr;
    AppFormField *_search = nullptr;
    QStackedWidget *_pages = nullptr;
    ProductsItem *_grid = nullptr;
    TablesPane *_tablesPane = nullptr;
};
