#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class DrawerCubit;
class InvoiceCubit;
class PayCubit;
class Session;
class ShortcutHost;
class QHBoxLayout;

// Body screen 0, the sales layout: the invoice panel beside the products
// pane (2 : 3, or 6 : 3 in full-pay mode) inside the keyboard-shortcut host.
class HomeBody : public BuildableWidget
{
    Q_OBJECT
public:
    HomeBody(Session &session, QWidget *parent);

    ShortcutHost *shortcutHost() const { return _host; }
    QWidget *invoicePanel() const { return _invoice; }
    QWidget *productsPane() const { return _products; }
    // Applies the full-pay switch to the split of the panes.
    void applySplit();

protected:
    void build() override;
    void showEvent(QShowEvent *event) override;

private:
    void lastLine(bool increase);

    Session &_session;
    QPointer<DrawerCubit> _drawer;
    QPointer<InvoiceCubit> _cart;
    ShortcutHost *_host = nullptr;
    QHBoxLayout *_row = nullptr;
    QWidget *_invoice = nullptr;
    QWidget *_products = nullptr;
};
