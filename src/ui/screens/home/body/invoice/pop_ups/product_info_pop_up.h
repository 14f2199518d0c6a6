#pragma once

#include <QFuture>
#include <QList>

#include "core/model/product.h"
#include "ui/helper/rebuild.h"

class Segment;
class QWidget;
class Session;

// The content of the product-information pop-up: the product's name and
// type, then its barcode, available count and cost.
class ProductInfoPopUp : public BuildableWidget
{
    Q_OBJECT
public:
    // The names in `language`.
    ProductInfoPopUp(const Product &product, const QString &language, QWidget *parent = nullptr);

    const QList<Segment *> &segments() const { return _segments; }
    // The cost as shown: a number in its shortest form, a text as it came,
    // "-" when the product has none.
    static QString costText(const Product &product);

protected:
    void build() override;

private:
    QList<Segment *> _segments;
};

// The facts of a cart line's product. Selects the line's count in the
// cart's select-all field first. Completes when the pop-up has closed.
QFuture<void> onProdNameTap(const Session &session, QWidget *context, const Product &product, qsizetype lineIndex);
