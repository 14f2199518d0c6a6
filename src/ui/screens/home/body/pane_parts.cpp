/*
 * Makes two ready-set widgets for panes: a search field and a loading page. The field's callbacks
 * outlive the function call, so they hold guarded pointers to the cart and to the field and do
 * nothing once either is gone.
 */
#include "ui/screens/home/body/pane_parts.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/search_box.h"

AppFormField *paneSearchField(QWidget *parent, const QString &hint, std::function<void(const QString &)> onChanged,
                              InvoiceCubit *invoice)
{
    const QPointer<InvoiceCubit> cart(invoice);
    // The field, once made: the tap-outside rule asks whether it has the focus.
    const auto field = std::make_shared<QPointer<AppFormField>>();
    FormFieldOptions options;
    options.hint = hint;
    options.size = 10;
    options.boxHeight = std::max(24.0, Length::h(22).px());
    options.contentPadding = QMargins(Length::w(6).rounded(), 0, Length::w(6).rounded(), 0);
    options.formatters = TextInputFormatters{};
    options.suffixIcon = new SearchBox;
    options.onChanged = std::move(onChanged);
    // The submitted text isn't used, as onChanged takes the text; Enter only moves the focus.
    options.onFieldSubmitted = [cart](const QString &) {
        if (cart)
            cart->refreshFocus();
    };
    // The options must be complete before formField can make the field, so this callback shares a
    // slot that is filled just after. Without the focus check, each tap elsewhere would move the
    // focus, even while another input is in use.
    options.onTapOutside = [cart, field](const QPointF &) {
        if (cart && *field && (*field)->lineEdit() && (*field)->lineEdit()->hasFocus())
            cart->refreshFocus();
    };
    *field = formField(parent, options);
    return *field;
}

QWidget *paneLoadingPage(QWidget *parent)
{
    auto *loading = new QWidget(parent);
    auto *layout = new QVBoxLayout(loading);
    layout->addWidget(new AppLoading(30, loading), 0, Qt::AlignCenter);
    return loading;
}
