/*
 * Lists the cart customer's measurement sets in a dialog and completes with the one picked.
 * customerSizes() creates the SizesCubit, gives it its customer source and notice, wraps it in a
 * CustomerSizes, starts the load and opens the dialog. Each state change of the cubit runs
 * showSizes(), which throws away the rows and builds them again. Delete goes to the cubit, edit
 * and add open the editor, and select stores the set and closes the frame, which lets the future
 * deliver it.
 */
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/customer_sizes.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/sizes_cubit.h"
#include "core/session/session.h"
#include "core/helpers/app_name.h"
#include "base/app_settings.h"
#include "ui/helper/app_date_formatter.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_and_parts.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "base/future_anchor.h"

using namespace size_literals;

namespace {

// A rounded bar in the theme's primary colour.
class SizeRow : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeOf(this).primaryColor);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// The flag says what the text is: a locale key to translate, or words to show as they are.
AppText *cell(QWidget *parent, const QString &text, bool translate, Qt::Alignment align)
{
    AppTextOptions options{.size = Length::sp(9), .textAlign = align};
    (translate ? options.translation : options.text) = text;
    return new AppText(std::move(options), parent);
}

} // namespace

CustomerSizes::CustomerSizes(Session &session, QWidget *context, SizesCubit *sizes,
                             std::function<void(const Size &)> onSelect, QWidget *parent)
    : BuildableWidget(parent), _session(session), _context(context), _sizes(sizes), _onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("customerSizes"));
    _sizes->setParent(this); // the list's own holder, closed with it
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing((4_h).rounded());
    _add = new AppButton(AppColors::green(),
                         AppButtonOptions{.translation = QStringLiteral("add"),
                                          .fontSize = Length::sp(10),
                                          .preIcon = QIcon(AppSettings::assetPath(AppImages::add)),
                                          .height = Length::h(22),
                                          .onTap = [this] { openEditor(std::nullopt); }},
                         this);
    column->addWidget(_add, 0, Qt::AlignLeading);
    _loading = new AppLoading(30, this);
    column->addWidget(_loading, 0, Qt::AlignCenter);
    _empty = new AppText(AppTextOptions{.translation = QStringLiteral("noSizes"), .textAlign = Qt::AlignCenter}, this);
    column->addWidget(_empty);

    _header = new QWidget(this);
    auto *header = new QHBoxLayout(_header);
    header->setContentsMargins(6, 0, 6, 0);
    // The stretches 5, 5 and 3 are repeated in each row of showSizes(), which keeps the columns
    // under their headings; change both together.
    header->addWidget(cell(_header, QStringLiteral("size_name"), true, Qt::AlignLeading), 5);
    header->addWidget(cell(_header, QStringLiteral("date"), true, Qt::AlignHCenter), 5);
    header->addWidget(cell(_header, QStringLiteral("options"), true, Qt::AlignHCenter), 3);
    column->addWidget(_header);
    _list = new QVBoxLayout;
    _list->setSpacing((4_h).rounded());
    column->addLayout(_list);
    // Connected before customerSizes() starts the load, so no change is missed; the showSizes()
    // call below draws the state as it is now.
    connect(_sizes, &Cubit::stateChanged, this, &CustomerSizes::showSizes);
    build();
    showSizes();
}

bool CustomerSizes::isLoading() const
{
    return _sizes->loading();
}

void CustomerSizes::openEditor(const std::optional<Size> &size)
{
    // The editor needs a live widget to open from; without one a tap on add or edit does nothing.
    if (!_context)
        return;
    const QPointer<SizesCubit> sizes(_sizes);
    // The list loads again whenever the editor closes, saved or not.
    clothSizesParts(_session, _context.data(), size).then(futureAnchor(), whileAlive(this, [sizes] {
        if (sizes)
            sizes->getSizes();
    }));
}

void CustomerSizes::showSizes()
{
    const bool loading = _sizes->loading();
    const bool empty = _sizes->sizes().isEmpty();
    // One of the three shows at a time: the spinner while loading, then the empty text or the
    // header.
    _loading->setVisible(loading);
    _empty->setVisible(!loading && empty);
    _header->setVisible(!loading && !empty);
    // A button may be the one whose tap led here: rows go once the tap is over.
    for (QWidget *row : std::as_const(_rows)) {
        // Leaving the parent takes the row out of the layout at once, so old rows don't stand
        // beside new ones until the deferred delete runs.
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    _rows.clear();
    // The buttons die with their rows, so these lists must be emptied with them.
    _select.clear();
    _edit.clear();
    _delete.clear();
    if (loading)
        return;
    for (const Size &size : _sizes->sizes()) {
        auto *row = new SizeRow(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(6, 3, 6, 3);
        // The set's name is the customer's own text, never a locale key.
        line->addWidget(cell(row, size.name.value_or(QStringLiteral("-")), false, Qt::AlignLeading), 5);
        line->addWidget(cell(row, AppDateFormatter::getDate(size.updatedAt), false, Qt::AlignHCenter), 5);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(3);
        const auto button = [row](const QColor &color, const QString &key, std::function<void()> onTap) {
            return new AppButton(color, AppButtonOptions{.translation = key, .fontSize = Length::sp(8),
                                                         .height = Length::h(18), .onTap = std::move(onTap)},
                                 row);
        };
        const QPointer<SizesCubit> sizes(_sizes);
        // A set without a server id can't be deleted: its button does nothing. A second tap during
        // a running delete is dropped too.
        const std::optional<qint64> id = size.serverId();
        AppButton *remove = button(AppColors::red(), QStringLiteral("delete"), [sizes, id] {
            if (sizes && id && !sizes->deleting())
                sizes->deleteSize(*id);
        });
        // The cubit has one deleting flag for the whole list, so each row built during a delete
        // shows its button loading, whichever set is going.
        remove->setLoading(_sizes->deleting());
        // The set is copied into the callback, since the loop's reference is gone by the time of a
        // tap.
        AppButton *edit = button(AppColors::primaryColorAccentLight(), QStringLiteral("edit"),
                                 [this, size] { openEditor(size); });
        AppButton *select = button(AppColors::green(), QStringLiteral("select"), [this, size] {
            if (_onSelect)
                _onSelect(size);
        });
        buttons->addWidget(remove);
        buttons->addWidget(edit);
        buttons->addWidget(select);
        line->addLayout(buttons, 3);
        _list->addWidget(row);
        row->show();
        _rows.append(row);
        _delete.append(remove);
        _edit.append(edit);
        _select.append(select);
    }
}

void CustomerSizes::build()
{
    setMinimumWidth(Length::w(360).rounded());
}

QFuture<std::optional<Size>> customerSizes(Session &session, QWidget *context)
{
    // Has no parent yet; the CustomerSizes constructor below takes it over.
    auto *sizes = new SizesCubit(session);
    const QPointer<InvoiceCubit> cart(BlocProvider::of<InvoiceCubit>(context));
    // Reads the cart through a guard on each call, so it gives the customer selected at that
    // moment, or an empty one once the cart is gone.
    sizes->setCustomerSource([cart] { return cart ? cart->selectedCustomer() : Customer{}; });
    const QPointer<QWidget> contextGuard(context);
    sizes->setNotice([contextGuard](const QString &key) { AppToast::toast(key, contextGuard.data()); });

    auto result = std::make_shared<std::optional<Size>>();
    // The callback needs the content to find its frame, but is made before the content exists. It
    // therefore holds this empty guard, which is filled right after construction.
    auto self = std::make_shared<QPointer<QWidget>>();
    auto *content = new CustomerSizes(session, context, sizes, [result, self](const Size &size) {
        *result = size;
        if (DialogFrame *frame = self->data() ? DialogFrame::of(self->data()) : nullptr)
            frame->close();
    });
    *self = content;
    // Comes after the source and the notice are set and the content is listening, as a load may
    // need all of them.
    sizes->getSizes();

    const Customer customer = cart ? cart->selectedCustomer() : Customer{};
    AppAlertDialogOptions options;
    options.title = AppText::translate(context, QStringLiteral("viewSizes")) + QLatin1Char(' ') +
                    AppName::translate(customer.arName, customer.enName, session.language);
    options.large = true;
    options.children = {content};
    // Neither a confirm nor a cancel button: the choice is made in the rows.
    options.hasActions = false;
    options.confirmText = std::nullopt;
    options.cancelText = std::nullopt;
    // The shared result outlives the content, so it can still be read after the dialog is gone.
    return AppDialogs::showAlertDialog(context, std::move(options))
        .then(futureAnchor(), [result]() -> std::optional<Size> { return *result; });
}
