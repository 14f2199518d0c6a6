#pragma once

#include <QListWidget>

class ProductsCubit;
class Session;

// The category bar: the "all" chip and one chip per category, drawn by a
// delegate (no widget per chip). A tap chooses the category.
class CategoryBar : public QListWidget
{
    Q_OBJECT
public:
    CategoryBar(const Session &session, ProductsCubit *products, QWidget *parent);

    // Rebuilds the chips from the holder (texts follow the language).
    void refresh();

protected:
    bool event(QEvent *event) override;

private:
    const Session &_session;
    ProductsCubit *_products;
};
