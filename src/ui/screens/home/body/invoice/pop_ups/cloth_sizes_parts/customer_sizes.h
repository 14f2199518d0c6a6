#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/model/tailoring/size.h"
#include "ui/helper/rebuild.h"

class AppButton;
class Session;
class AppLoading;
class AppText;
class SizesCubit;
class QVBoxLayout;

// The cart customer's saved measurement sets: an "add" button, then a
// header and one row per set (name, last change, and the buttons delete,
// edit and select). Loaded from the back office when it opens and again
// after every delete and every editor that closes; sets are not kept
// locally. A customer without an id gets the notice and "noSizes".
class CustomerSizes : public BuildableWidget
{
    Q_OBJECT
public:
    // context: where the editor opens from (the cart's side of the window).
    CustomerSizes(Session &session, QWidget *context, SizesCubit *sizes, std::function<void(const Size &)> onSelect,
                  QWidget *parent = nullptr);

    SizesCubit *sizes() const { return _sizes; }
    AppButton *addButton() const { return _add; }
    bool isLoading() const;
    // Per row, in list order.
    const QList<AppButton *> &selectButtons() const { return _select; }
    const QList<QWidget *> &rows() const { return _rows; }

protected:
    void build() override;

private:
    void showSizes();
    void openEditor(const std::optional<Size> &size);

    Session &_session;
    QPointer<QWidget> _context;
    SizesCubit *_sizes;
    std::function<void(const Size &)> _onSelect;
    AppButton *_add;
    AppLoading *_loading;
    AppText *_empty;
    QWidget *_header;
    QVBoxLayout *_list;
    QList<QWidget *> _rows;
    QList<AppButton *> _select;
    QList<AppButton *> _edit;
    QList<AppButton *> _delete;
};

// Asks for one of the cart customer's measurement sets (the InvoiceCubit
// above the context). Completes with the chosen set, or nothing when the
// list closed without a choice.
QFuture<std::optional<Size>> customerSizes(Session &session, QWidget *context);
