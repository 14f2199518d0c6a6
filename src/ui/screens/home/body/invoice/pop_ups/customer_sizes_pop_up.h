#pragma once

#include <QFuture>
#include <QList>
#include <functional>
#include <optional>

#include "core/model/tailoring/size.h"
#include "ui/helper/rebuild.h"

class AppButton;
class AppLoading;
class AppText;
class SizesCubit;
class QVBoxLayout;

// The content of the measurements pop-up of a made-to-measure product: the
// cart customer's saved sets, one button each, loaded from the back office
// when it opens (sets are not kept locally). A customer without sets, or the
// walk-in customer, gets a notice and an empty list.
class CustomerSizesPopUp : public BuildableWidget
{
    Q_OBJECT
public:
    CustomerSizesPopUp(SizesCubit *sizes, std::function<void(const Size &)> onChoose, QWidget *parent = nullptr);

    const QList<AppButton *> &buttons() const { return _buttons; }
    bool isLoading() const;

protected:
    void build() override;

private:
    void showSizes();

    SizesCubit *_sizes;
    std::function<void(const Size &)> _onChoose;
    QVBoxLayout *_list;
    AppLoading *_loading;
    AppText *_empty;
    QList<AppButton *> _buttons;
};

// Asks for the measurement set of the cart customer (the InvoiceCubit above
// the context). Completes with the chosen set, or nothing when dismissed.
QFuture<std::optional<Size>> chooseCustomerSize(QWidget *context);
