#include "ui/screens/home/refused_invoices/refused_invoices_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/repository/customers_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/products_repository.h"
#include "core/session/session.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/invoice_feedback_for.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/refused_invoices/refused_invoices_model.h"
#include "ui/screens/home/refused_invoices/refused_records_model.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_message.h"
#include "ui/widgets/form_field.h"

namespace {

// A card sale set aside at the till, which the back office never saw.
bool setAsideAtTheTill(const RefusedInvoice &entry)
{
    return entry.status == 0
           && (entry.message == InvoiceRepository::cardAnswerUnknown || entry.message == InvoiceRepository::cardChargedCartChanged);
}

// A table of refused records; its column titles follow the language.
template <typename Model>
class RefusedTable : public QTableView
{
public:
    RefusedTable(Model *model, const QString &name, QStringList titleKeys, QWidget *parent)
        : QTableView(parent), _model(model), _titleKeys(std::move(titleKeys))
    {
        setObjectName(name);
        setModel(model);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setWordWrap(true);
        verticalHeader()->hide();
        // The reason takes the room left and wraps; every other column, the
        // card's included, is as wide as its text, and rows as tall as theirs.
        horizontalHeader()->setStretchLastSection(false);
        horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        horizontalHeader()->setSectionResizeMode(Model::messageColumn, QHeaderView::Stretch);
        verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        setMinimumHeight(Length::h(150).rounded());
        setMinimumWidth(Length::w(420).rounded());
        retitle();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retitle();
        QTableView::changeEvent(event);
    }

private:
    void retitle()
    {
        QStringList titles;
        for (const QString &key : std::as_const(_titleKeys))
            titles << AppText::translate(this, key);
        _model->setTitles(titles);
    }
    Model *_model;
    QStringList _titleKeys;
};

AppButton *actionButton(const QString &key, const QColor &colour, QWidget *parent, std::function<void()> onTap)
{
    auto *button = new AppButton(colour,
                                 AppButtonOptions{.translation = key,
                                                  .fontSize = Length::sp(10),
                                                  .height = Length::h(22),
                                                  .borderRadius = AppCorners::smBorder(),
                                                  .onTap = std::move(onTap)},
                                 parent);
    button->setObjectName(key);
    return button;
}

// One kind of record made offline that the back office refused.
struct RefusedSection
{
    QString name; // object names: <name>Table for the table
    QString infoKey;
    QStringList titleKeys;
    QString dropKey;
    QString confirmKey;
    QString selectKey;
    RefusedRecordsModel::Loader load;
    std::function<bool(const Json &)> discard;
};

// Adds the section of one kind of refused record to the dialog's column: a
// note, the table and a drop button that asks first. Shown only while there
// are any; gives the function that reads the list again.
std::function<void()> addRefusedRecords(QVBoxLayout *column, const QPointer<QWidget> &self, RefusedSection section)
{
    auto *box = new QWidget(self);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, Length::h(6).rounded(), 0, 0);
    boxColumn->setSpacing(Length::h(6).rounded());
    boxColumn->addWidget(new AppText(AppTextOptions{.translation = section.infoKey, .maxLines = 3}, box));
    auto *model = new RefusedRecordsModel(section.load, box);
    auto *table = new RefusedTable<RefusedRecordsModel>(model, section.name + QStringLiteral("Table"), section.titleKeys, box);
    boxColumn->addWidget(table, 1);
    const auto refresh = [self, model, box] {
        if (!self)
            return;
        model->reload();
        box->setVisible(model->rowCount() > 0);
    };
    auto *drop = actionButton(section.dropKey, AppColors::deepRed(), box, [self, model, table, section, refresh] {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        const RefusedRecord *entry = rows.isEmpty() ? nullptr : model->at(rows.first().row());
        if (!entry) {
            AppToast::toast(AppText::translate(self, section.selectKey), self);
            return;
        }
        const Json stored = entry->entry;
        auto *question = new DialogMessage(section.confirmKey);
        AppDialogs::showWarningDialog(self, WarningDialogOptions{.body = question,
                                                                 .confirmText = section.dropKey,
                                                                 .onOkTap = [self, stored, section, refresh] {
                                                                     if (!section.discard(stored))
                                                                         AppToast::toast(AppText::translate(self, QStringLiteral("tryAgain")), self);
                                                                     refresh();
                                                                 }});
    });
    boxColumn->addWidget(drop);
    column->addWidget(box, 1);
    return refresh;
}

// The refused sales' part of the dialog: a note for each kind of sale, the
// table, and the note shown when there are none.
struct RefusedSalesView
{
    QPointer<QWidget> self; // the dialog's content
    RefusedInvoicesModel *model;
    RefusedTable<RefusedInvoicesModel> *table;
    AppText *empty;
    QLabel *refusedInfo;
    QLabel *cardInfo;

    // Reads the rows again; each part shows only when it has something to say.
    void refresh() const
    {
        if (!self)
            return;
        model->reload();
        empty->setVisible(model->rowCount() == 0);
        table->setVisible(model->rowCount() > 0);
        int cards = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            cards += setAsideAtTheTill(*model->at(row)) ? 1 : 0;
        cardInfo->setVisible(cards > 0);
        refusedInfo->setVisible(model->rowCount() > cards);
    }
    // The row under the selection; none when none is chosen.
    const RefusedInvoice *current() const
    {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.isEmpty() ? nullptr : model->at(rows.first().row());
    }
    // The chosen row, or none after asking the cashier to choose one.
    const RefusedInvoice *selected() const
    {
        const RefusedInvoice *entry = current();
        if (!entry)
            AppToast::toast(AppText::translate(self, QStringLiteral("selectRefusedInvoice")), self);
        return entry;
    }
};

RefusedSalesView addRefusedSalesTable(QVBoxLayout *column, QWidget *content, OfflineQueueCubit &queue)
{
    // Each kind of sale is introduced for what it is: the back office
    // refused some; card sales set aside at the till it never saw.
    auto *refusedInfo = new DialogMessage(QStringLiteral("refusedInvoicesInfo"), content);
    auto *cardInfo = new DialogMessage(QStringLiteral("refusedCardSalesInfo"), content);
    for (QLabel *info : {refusedInfo, cardInfo}) {
        info->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        column->addWidget(info);
    }
    queue.refreshRefused();
    auto *model = new RefusedInvoicesModel(queue, content);
    model->reload();
    auto *table = new RefusedTable<RefusedInvoicesModel>(
        model, QStringLiteral("refusedInvoicesTable"),
        {QStringLiteral("invoice_no"), QStringLiteral("date"), QStringLiteral("total"), QStringLiteral("refusalMessage"),
         QStringLiteral("cardPayment")},
        content);
    column->addWidget(table, 1);
    auto *empty = new AppText(AppTextOptions{.translation = QStringLiteral("noRefusedInvoices")}, content);
    empty->setObjectName(QStringLiteral("noRefusedInvoices"));
    column->addWidget(empty);
    return RefusedSalesView{content, model, table, empty, refusedInfo, cardInfo};
}

// Drops the chosen sale for good, after the cashier confirms.
AppButton *discardButton(const RefusedSalesView &view, const QPointer<OfflineQueueCubit> &queue)
{
    return actionButton(QStringLiteral("discardRefused"), AppColors::deepRed(), view.self, [queue, view] {
        const RefusedInvoice *entry = view.selected();
        if (!entry)
            return;
        const qint64 id = entry->id;
        const QPointer<QWidget> self = view.self;
        auto *question = new DialogMessage(QStringLiteral("discardRefusedConfirm"));
        AppDialogs::showWarningDialog(self, WarningDialogOptions{.body = question,
                                                                 .confirmText = QStringLiteral("discardRefused"),
                                                                 .onOkTap = [queue, self, id] {
                                                                     if (queue && !queue->discard(id))
                                                                         AppToast::toast(AppText::translate(self, QStringLiteral("tryAgain")), self);
                                                                 }});
    });
}

// What settles a card sale whose terminal answer never arrived.
struct CardAnswerControls
{
    AppFormField *typedCode;
    AppButton *charged;
    AppButton *notCharged;
};

// A card sale whose terminal answer never arrived is settled by what the
// terminal shows: charged, the sale goes up, with the approval code read
// off the terminal's screen or slip when the sale has none; not charged,
// its cart goes back to the till (`pay`) under its number, to be charged
// again.
CardAnswerControls cardAnswerControls(const RefusedSalesView &view, const QPointer<OfflineQueueCubit> &queue,
                                      const QPointer<PayCubit> &pay)
{
    // In the row of the buttons: the dialog keeps its height, its buttons in sight.
    const int across = Length::w(6).rounded();
    const int down = Length::h(3).rounded();
    auto *typedCode = new AppFormField(FormFieldOptions{.contentPadding = QMargins(across, down, across, down),
                                                        .formatters = TextInputFormatters{},
                                                        .hint = QStringLiteral("approval_code"),
                                                        .size = 12},
                                       view.self);
    typedCode->setObjectName(QStringLiteral("typedApprovalCode"));
    typedCode->setToolTip(AppText::translate(view.self, QStringLiteral("approvalCodeFromTerminal")));
    auto *charged = actionButton(QStringLiteral("cardWasCharged"), AppColors::primaryColorAccentLight(), view.self,
                                 [queue, view, typedCode] {
                                     const RefusedInvoice *entry = view.selected();
                                     if (!entry || !queue)
                                         return;
                                     const QString code = typedCode->text().trimmed();
                                     if (!code.isEmpty() && !Invoice::keepableCardReference(code)) {
                                         AppToast::toast(AppText::translate(view.self, InvoiceRepository::approvalCodeUnreadable), view.self);
                                         return;
                                     }
                                     typedCode->setText({});
                                     queue->settleCardCharged(entry->id, code, invoiceFeedbackFor(view.self));
                                 });
    auto *notCharged = actionButton(QStringLiteral("cardWasNotCharged"), AppColors::deepRed(), view.self, [view, queue, pay] {
        const RefusedInvoice *entry = view.selected();
        if (!entry)
            return;
        const qint64 id = entry->id;
        const QPointer<QWidget> self = view.self;
        auto *question = new DialogMessage(QStringLiteral("cardWasNotChargedConfirm"));
        AppDialogs::showWarningDialog(
            self, WarningDialogOptions{.body = question,
                                       .confirmText = QStringLiteral("cardTakeBackConfirm"),
                                       .onOkTap = [self, id, queue, pay] {
                                           const std::optional<QString> refused =
                                               pay ? pay->takeBackUncharged(id) : std::optional(QStringLiteral("There was an error"));
                                           AppToast::toast(AppText::translate(self, refused.value_or(QStringLiteral("cardTakenBack"))), self);
                                           if (queue)
                                               queue->refreshRefused();
                                       }});
    });
    return CardAnswerControls{typedCode, charged, notCharged};
}

// The row of buttons under the refused sales: send again (the chosen one, a
// refused sale or a card sale the terminal shows as charged; or all), drop,
// and the card answer's controls, each shown for the row chosen.
QHBoxLayout *refusedSaleActions(const RefusedSalesView &view, const QPointer<OfflineQueueCubit> &queue,
                                const QPointer<PayCubit> &pay)
{
    auto *retry = actionButton(QStringLiteral("retrySelected"), AppColors::primaryColorAccentLight(), view.self, [queue, view] {
        const RefusedInvoice *entry = view.selected();
        if (!entry || !queue)
            return;
        queue->sendAgain(entry->id, invoiceFeedbackFor(view.self));
    });
    auto *retryAll = actionButton(QStringLiteral("retryAll"), AppColors::primaryColorAccentLight(), view.self, [queue, view] {
        if (queue)
            queue->sendAllAgain(invoiceFeedbackFor(view.self));
    });
    auto *discard = discardButton(view, queue);
    const CardAnswerControls card = cardAnswerControls(view, queue, pay);
    const auto showActions = [view, retry, discard, card] {
        const RefusedInvoice *entry = view.current();
        const bool unknown = entry && entry->message == InvoiceRepository::cardAnswerUnknown;
        retry->setVisible(!unknown);
        discard->setVisible(!unknown);
        card.charged->setVisible(unknown);
        card.notCharged->setVisible(unknown);
        card.typedCode->setVisible(unknown);
    };
    QObject::connect(view.table->selectionModel(), &QItemSelectionModel::selectionChanged, view.self, showActions);
    QObject::connect(view.model, &QAbstractItemModel::modelReset, view.self, showActions);
    showActions();
    auto *buttons = new QHBoxLayout;
    for (QWidget *button : {static_cast<QWidget *>(retry), static_cast<QWidget *>(card.typedCode), static_cast<QWidget *>(card.charged),
                            static_cast<QWidget *>(retryAll), static_cast<QWidget *>(discard), static_cast<QWidget *>(card.notCharged)})
        buttons->addWidget(button, 1);
    return buttons;
}

// Customers and products made offline that the back office refused: each
// kept with its reason until the cashier drops it. Gives the function that
// reads both lists again.
std::function<void()> addRefusedRecordSections(QVBoxLayout *column, const QPointer<QWidget> &self, Session &session)
{
    const auto refreshCustomers = addRefusedRecords(
        column, self,
        RefusedSection{.name = QStringLiteral("refusedCustomers"),
                       .infoKey = QStringLiteral("refusedCustomersInfo"),
                       .titleKeys = {QStringLiteral("customer"), QStringLiteral("Phone Number"), QStringLiteral("date"),
                                     QStringLiteral("refusalMessage")},
                       .dropKey = QStringLiteral("discardRefusedCustomer"),
                       .confirmKey = QStringLiteral("discardRefusedCustomerConfirm"),
                       .selectKey = QStringLiteral("selectRefusedCustomer"),
                       .load = [s = &session] { return CustomersRepository(*s).refusedCustomers(); },
                       .discard = [s = &session](const Json &entry) { return CustomersRepository(*s).discardRefusedCustomer(entry); }});
    const auto refreshProducts = addRefusedRecords(
        column, self,
        RefusedSection{.name = QStringLiteral("refusedProducts"),
                       .infoKey = QStringLiteral("refusedProductsInfo"),
                       .titleKeys = {QStringLiteral("product"), QStringLiteral("barcode"), QStringLiteral("date"),
                                     QStringLiteral("refusalMessage")},
                       .dropKey = QStringLiteral("discardRefusedProduct"),
                       .confirmKey = QStringLiteral("discardRefusedProductConfirm"),
                       .selectKey = QStringLiteral("selectRefusedProduct"),
                       .load = [s = &session] { return ProductsRepository(*s).refusedProducts(); },
                       .discard = [s = &session](const Json &entry) { return ProductsRepository(*s).discardRefusedProduct(entry); }});
    return [refreshCustomers, refreshProducts] {
        refreshCustomers();
        refreshProducts();
    };
}

} // namespace

QFuture<void> showRefusedInvoices(QWidget *context, Session &session)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("refusedInvoicesContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Length::h(6).rounded());
    // The home's queue holder; a dialog opened from a window under no
    // provider reads and sends through one of its own.
    QPointer<OfflineQueueCubit> queue = BlocProvider::of<OfflineQueueCubit>(context);
    if (!queue)
        queue = new OfflineQueueCubit(session, content);
    const RefusedSalesView view = addRefusedSalesTable(column, content, *queue);
    // The list redraws each time the holder reads the refused sales again.
    QObject::connect(queue, &OfflineQueueCubit::stateChanged, content, [view](const QString &state) {
        if (state == QStringLiteral("RefusedRead"))
            view.refresh();
    });
    // The till's cart is read where the dialog was opened from.
    column->addLayout(refusedSaleActions(view, queue, BlocProvider::of<PayCubit>(context)));
    const auto refreshRecords = addRefusedRecordSections(column, view.self, session);
    view.refresh();
    refreshRecords();

    return AppDialogs::showAlertDialog(context, AppAlertDialogOptions{.title = QStringLiteral("refusedInvoices"),
                                                                      .children = {content},
                                                                      .cancelText = QStringLiteral("close"),
                                                                      .dismissible = true,
                                                                      .large = true});
}
