/*
 * Runs the given refresh callback at once and on each build(); without one, build() does nothing.
 */
#include "ui/screens/home/body/invoice/pay/widgets/pay_view.h"

PayView::PayView(QWidget *parent) : BuildableWidget(parent) {}

void PayView::setRefresh(std::function<void()> refresh)
{
    _refresh = std::move(refresh);
    build();
}

void PayView::build()
{
    if (_refresh)
        _refresh();
}
