#pragma once

#include <QString>
#include <functional>

class AppFormField;
class InvoiceCubit;
class QWidget;

// Parts the products pane and the tables view share.

// The search field at the end of a pane's bar: as high as the chips beside
// it, the search box at its end. Each change of text goes to `onChanged`;
// Enter, or a tap outside while it has the focus, gives the focus back to the
// cart (and so to the scanner).
AppFormField *paneSearchField(QWidget *parent, const QString &hint, std::function<void(const QString &)> onChanged,
                              InvoiceCubit *invoice);

// The page a pane shows while its list loads: the spinner in the middle.
QWidget *paneLoadingPage(QWidget *parent);
