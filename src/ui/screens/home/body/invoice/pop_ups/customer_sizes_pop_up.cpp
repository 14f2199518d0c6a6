/*
 * Lists the customer's saved sets as buttons and returns the chosen one through a future. The
 * holder loads the sets and each of its states makes showSizes rebuild the view. A tap stores the
 * set and closes the dialog, and the future then reads what was stored.
 */
#include "ui/screens/home/body/invoice/pop_ups/customer_sizes_pop_up.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/sizes_cubit.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"

CustomerSizesPopUp::CustomerSizesPopUp(SizesCubit *sizes, std::function<void(const Size &)> onChoose, QWidget *parent)
    : BuildableWidget(parent), _sizes(sizes), _onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("customerSizesPopUp"));
    _sizes->setParent(this); // the pop-up's own holder, closed with it
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _loading = new AppLoading(30, this);
    column->addWidget(_loading, 0, Qt::AlignCenter);
    _empty = new AppText(AppTextOptions{.translation = QStringLiteral("noSizes"), .textAlign = Qt::AlignCenter}, this);
    column->addWidget(_empty);
    _list = new QVBoxLayout;
    column->addLayout(_list);
    connect(_sizes, &Cubit::stateChanged, this, &CustomerSizesPopUp::showSizes);
    build();
    // Shows the holder's present state at once, since the connection above brings only later ones.
    showSizes();
}

bool CustomerSizesPopUp::isLoading() const
{
    return _sizes->loading();
}

void CustomerSizesPopUp::showSizes()
{
    _loading->setVisible(_sizes->loading());
    _empty->setVisible(!_sizes->loading() && _sizes->sizes().isEmpty());
    // The old buttons go before the loading check, so no set from an earlier load can be tapped
    // while a new one runs. Deleting a widget also takes it out of the layout.
    qDeleteAll(_buttons);
    _buttons.clear();
    if (_sizes->loading())
        return;
    for (const Size &size : _sizes->sizes()) {
        // The set is captured by value, because the loop's reference does not outlive this call.
        auto *button = new AppButton(AppColors::primaryColorAccentLight(),
                                     AppButtonOptions{.height = Length::h(22),
                                                      .onTap = [this, size] {
                                                          if (_onChoose)
                                                              _onChoose(size);
                                                      }},
                                     this);
        // The set's name is the customer's own text, never a locale key.
        button->caption()->setText(size.name.value_or(QStringLiteral("-")));
        _list->addWidget(button);
        _buttons.append(button);
    }
}

// Applies the scaled width and spacing only; the buttons get their scaled height when showSizes
// makes them.
void CustomerSizesPopUp::build()
{
    setMinimumWidth(Length::w(300).rounded());
    _list->setSpacing(Length::h(5).rounded());
}

QFuture<std::optional<Size>> chooseCustomerSize(QWidget *context)
{
    auto *sizes = new SizesCubit;
    const QPointer<InvoiceCubit> cart(BlocProvider::of<InvoiceCubit>(context));
    sizes->setCustomerSource([cart] { return cart ? cart->selectedCustomer() : InvoiceCubit::selectedCustomerS(); });
    const QPointer<QWidget> contextGuard(context);
    sizes->setNotice([contextGuard](const QString &key) { AppToast::toast(key, contextGuard.data()); });

    // Shared with the future's continuation, so the choice outlives the pop-up. It stays empty
    // unless a button is tapped, which is how a dismissal gives nothing.
    auto result = std::make_shared<std::optional<Size>>();
    // The tap callback is needed to construct the content, so it cannot capture the content
    // itself. It shares this pointer, which is filled in right after construction.
    auto self = std::make_shared<QPointer<QWidget>>();
    auto *content = new CustomerSizesPopUp(sizes, [result, self](const Size &size) {
        *result = size;
        if (DialogFrame *frame = self->data() ? DialogFrame::of(self->data()) : nullptr)
            frame->close();
    });
    *self = content;
    sizes->setCloseDialog([self] {
        if (DialogFrame *frame = self->data() ? DialogFrame::of(self->data()) : nullptr)
            frame->close();
    });
    // Started last, so the customer source, notice and close callbacks are in place, and the view
    // is listening, whatever the load reports first.
    sizes->getSizes();

    AppAlertDialogOptions options;
    options.title = QStringLiteral("customer_sizes");
    options.large = false;
    options.children = {content};
    options.confirmText = std::nullopt;
    options.cancelText = QStringLiteral("cancel");
    // The application object as context runs the continuation in its thread, independent of the
    // widget that asked.
    return AppDialogs::showAlertDialog(context, std::move(options))
        .then(QCoreApplication::instance(), [result]() -> std::optional<Size> { return *result; });
}
