#pragma once

#include "core/model/product.h"
#include "ui/helper/rebuild.h"

class CustomerLinesModel;
class QListView;
class QStackedWidget;
class AppImage;

// The customer display's lines: a header row (product, price, count, total),
// then the lines as a list view over CustomerLinesModel, or the empty-cart
// picture when there are none.
class SelectedProductsList : public BuildableWidget
{
    Q_OBJECT
public:
    explicit SelectedProductsList(QWidget *parent = nullptr);

    void setLines(const QList<Product> &lines, const QString &language);

    CustomerLinesModel *model() const { return _model; }
    QListView *view() const { return _view; }
    bool showsEmptyPicture() const;
    // The header's texts, in order.
    QStringList headerTexts() const;

protected:
    void build() override;

private:
    QWidget *_header;
    QStackedWidget *_stack;
    AppImage *_empty;
    QListView *_view;
    CustomerLinesModel *_model;
};
