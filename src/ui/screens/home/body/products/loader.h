#pragma once

#include "ui/helper/rebuild.h"

class AppText;
class ProductsCubit;
class QProgressBar;

// The catalogue's loading bar: loaded and total counts, a bar and the
// percentage; hidden once every product is in (or no total is known).
class Loader : public BuildableWidget
{
    Q_OBJECT
public:
    Loader(ProductsCubit *products, QWidget *parent);

    // The share loaded, 0 when nothing or no total; 1 or more hides the bar.
    static double ratio(qsizetype loaded, std::optional<qint64> total);
    void refresh();

protected:
    void build() override;

private:
    ProductsCubit *_products;
    AppText *_loadedLabel;
    AppText *_loaded;
    AppText *_totalLabel;
    AppText *_total;
    QProgressBar *_bar;
    AppText *_percent;
};
