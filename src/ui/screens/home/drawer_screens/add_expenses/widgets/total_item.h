#pragma once

#include "ui/helper/rebuild.h"

class AppText;

namespace expenses {

// A voucher total: its locale label over its value.
class TotalItem : public BuildableWidget
{
    Q_OBJECT
public:
    TotalItem(const QString &title, const QString &value, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const;

private:
    AppText *_value;
};

} // namespace expenses
