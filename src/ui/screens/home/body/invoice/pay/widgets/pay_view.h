#pragma once

#include <functional>

#include "ui/helper/rebuild.h"

// A part of a pay dialog that redraws itself from the payment holder: the
// dialog rebuilds its whole tree on every state of the holder, and each
// view re-reads what it shows in its refresh callback (texts, colours,
// visibility), keeping its widgets (and so the focus and the cursor).
class PayView : public BuildableWidget
{
    Q_OBJECT
public:
    explicit PayView(QWidget *parent = nullptr);

    void setRefresh(std::function<void()> refresh);
    void refresh() { build(); }

protected:
    void build() override;

private:
    std::function<void()> _refresh;
};
