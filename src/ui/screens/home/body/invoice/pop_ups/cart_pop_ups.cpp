#include "ui/screens/home/body/invoice/pop_ups/cart_pop_ups.h"

CartPrompts cartPopUps(QWidget *context)
{
    Q_UNUSED(context)
    return {};
}
