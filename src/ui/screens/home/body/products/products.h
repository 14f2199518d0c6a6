#pragma once

#include <QWidget>

// The products pane of the sales screen: category bar, search and the
// catalogue grid. Finds ProductsCubit and InvoiceCubit above its parent.
class Products : public QWidget
{
    Q_OBJECT
public:
    explicit Products(QWidget *parent);
};
