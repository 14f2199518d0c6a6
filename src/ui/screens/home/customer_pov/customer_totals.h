#pragma once

#include <QList>
#include <optional>

#include "core/model/customer_pov_model.h"
#include "ui/helper/rebuild.h"

class CustomerTotalEntry;
class QGridLayout;

// The customer display's totals as the till sent them: sub total and
// discount, count and tax in two columns, the total below.
class CustomerTotals : public BuildableWidget
{
    Q_OBJECT
public:
    explicit CustomerTotals(QWidget *parent = nullptr);

    void setTotal(const std::optional<Total> &total);
    // The entry of a label key ("subTotal", "discount", "count", "tax", "total").
    CustomerTotalEntry *entry(const QString &labelKey) const;

protected:
    void build() override;

private:
    QGridLayout *_grid;
    QList<CustomerTotalEntry *> _entries;
};
