/*
 * Builds the receipt settings form on top of the shared drawer cubit. The copies field writes each
 * edit to the cubit and is refreshed from it on every state change, while the switch items are
 * handed the cubit and work with it themselves. Saving calls the cubit once for the whole form, so
 * this screen keeps no values of its own.
 */
#include "ui/screens/home/drawer_screens/invoice_settings/invoice_settings_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/drawer_screens/widgets/invoice_settings_item.h"
#include "ui/screens/home/drawer_screens/widgets/paper_size_switch.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"

InvoiceSettingsScreen::InvoiceSettingsScreen(QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("invoiceSettings"));
    _drawer = BlocProvider::of<DrawerCubit>(parent);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    // The index tells each item which setting it stands for and also fixes its cell: item 5 goes
    // to row 2, column 1. Fourteen items make seven rows of two.
    for (int i = 0; i < 14; ++i) {
        auto *item = new InvoiceSettingsItem(i, _drawer, content);
        grid->addWidget(item, i / 2, i % 2);
        _items.append(item);
    }
    column->addLayout(grid);
    column->addSpacing(5);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // The callbacks capture this QPointer copy and not the screen; it turns null when the cubit is
    // destroyed, which each callback checks.
    auto drawer = _drawer;
    // Whole copies only: the field takes digits.
    _count = new PayFormField(PayFormFieldOptions{.label = QStringLiteral("print_count"),
                                                  .onChanged =
                                                      [drawer](const QString &text) {
                                                          // Passes the raw text on at every edit. Nothing is
                                                          // stored yet; that waits for onSave.
                                                          if (drawer)
                                                              drawer->setPrintCountText(text);
                                                      },
                                                  .source = [drawer] {
                                                      // Without a cubit the field gets an empty text.
                                                      return drawer ? drawer->printCountText() : QString();
                                                  }},
                              content);
    _count->setObjectName(QStringLiteral("printCountField"));
    row->addWidget(_count, 1);
    row->addWidget(new PaperSizeSwitch(parent), 1);
    column->addLayout(row);
    column->addSpacing(5);
    // Takes the spare height, so the rows stay together at the top when the content is shorter
    // than the frame.
    column->addStretch();

    _frame = Temp::fill(this, drawer,
                        Temp::Options{.title = QStringLiteral("adjustInvoices"),
                                      .body = {Temp::scrolling(content)},
                                      .onSave =
                                          [drawer] {
                                              if (drawer)
                                                  drawer->saveInvoiceSettings();
                                          }},
                        5);
    // With no cubit there is nothing to follow, and the rest of the form still works as a plain
    // display.
    if (_drawer)
        connect(_drawer, &Cubit::stateChanged, this, [this] {
            // Reads the count back from the cubit, so the field also shows a value that was
            // changed or loaded outside it.
            if (_drawer)
                _count->showText(_drawer->printCountText());
        });
}
