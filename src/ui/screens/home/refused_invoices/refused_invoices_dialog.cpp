#include "ui/screens/home/refused_invoices/refused_invoices_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include "core/repository/invoice_repository.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/invoice_feedback_for.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/refused_invoices/refused_invoices_model.h"
#include "ui/screens/home/refused_invoices/refused_products_model.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"

namespace {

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
        horizontalHeader()->setStretchLastSection(true);
        horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        horizontalHeader()->setSectionResizeMode(Model::messageColumn, QHeaderView::Stretch);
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

} // namespace

QFuture<void> showRefusedInvoices(QWidget *context)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("refusedInvoicesContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Length::h(6).rounded());
    column->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("refusedInvoicesInfo"), .maxLines = 3},
                                  content));
    auto *model = new RefusedInvoicesModel(content);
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

    auto *buttons = new QHBoxLayout;
    const QPointer<QWidget> self(content);
    const auto refresh = [self, model, table, empty] {
        if (!self)
            return;
        model->reload();
        empty->setVisible(model->rowCount() == 0);
        table->setVisible(model->rowCount() > 0);
    };
    // The chosen row, or none after asking the cashier to choose one.
    const auto selected = [self, model, table]() -> const RefusedInvoice * {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        const RefusedInvoice *entry = rows.isEmpty() ? nullptr : model->at(rows.first().row());
        if (!entry)
            AppToast::toast(AppText::translate(self, QStringLiteral("selectRefusedInvoice")), self);
        return entry;
    };
    auto *retry = actionButton(QStringLiteral("retrySelected"), AppColors::primaryColorAccentLight(), content,
                               [self, selected, refresh] {
                                   const RefusedInvoice *entry = selected();
                                   if (!entry)
                                       return;
                                   InvoiceRepository(invoiceFeedbackFor(self)).retryRefusedInvoice(entry->id).then(qApp, [refresh](bool) {
                                       refresh();
                                   });
                               });
    auto *retryAll = actionButton(QStringLiteral("retryAll"), AppColors::primaryColorAccentLight(), content,
                                  [self, refresh] {
                                      InvoiceRepository(invoiceFeedbackFor(self)).retryRefusedInvoices().then(qApp, [refresh](bool) {
                                          refresh();
                                      });
                                  });
    auto *discard = actionButton(QStringLiteral("discardRefused"), AppColors::deepRed(), content,
                                 [self, selected, refresh] {
                                     const RefusedInvoice *entry = selected();
                                     if (!entry)
                                         return;
                                     const qint64 id = entry->id;
                                     auto *question = new AppText(
                                         AppTextOptions{.translation = QStringLiteral("discardRefusedConfirm"), .maxLines = 4});
                                     AppDialogs::showWarningDialog(
                                         self, WarningDialogOptions{.body = question,
                                                                    .confirmText = QStringLiteral("discardRefused"),
                                                                    .onOkTap = [self, id, refresh] {
                                                                        if (!InvoiceRepository().discardRefusedInvoice(id))
                                                                            AppToast::toast(AppText::translate(self, QStringLiteral("tryAgain")), self);
                                                                        refresh();
                                                                    }});
                                 });
    buttons->addWidget(retry, 1);
    buttons->addWidget(retryAll, 1);
    buttons->addWidget(discard, 1);
    column->addLayout(buttons);

    // Products made offline that the back office refused: kept with its
    // reason until the cashier drops them.
    auto *products = new QWidget(content);
    auto *productsColumn = new QVBoxLayout(products);
    productsColumn->setContentsMargins(0, Length::h(6).rounded(), 0, 0);
    productsColumn->setSpacing(Length::h(6).rounded());
    productsColumn->addWidget(new AppText(
        AppTextOptions{.translation = QStringLiteral("refusedProductsInfo"), .maxLines = 3}, products));
    auto *productModel = new RefusedProductsModel(products);
    auto *productTable = new RefusedTable<RefusedProductsModel>(
        productModel, QStringLiteral("refusedProductsTable"),
        {QStringLiteral("product"), QStringLiteral("barcode"), QStringLiteral("date"), QStringLiteral("refusalMessage")},
        products);
    productsColumn->addWidget(productTable, 1);
    const auto refreshProducts = [self, productModel, products] {
        if (!self)
            return;
        productModel->reload();
        products->setVisible(productModel->rowCount() > 0);
    };
    auto *dropProduct = actionButton(
        QStringLiteral("discardRefusedProduct"), AppColors::deepRed(), products,
        [self, productModel, productTable, refreshProducts] {
            const QModelIndexList rows = productTable->selectionModel()->selectedRows();
            const auto *entry = rows.isEmpty() ? nullptr : productModel->at(rows.first().row());
            if (!entry) {
                AppToast::toast(AppText::translate(self, QStringLiteral("selectRefusedProduct")), self);
                return;
            }
            const Json stored = entry->entry;
            auto *question = new AppText(
                AppTextOptions{.translation = QStringLiteral("discardRefusedProductConfirm"), .maxLines = 4});
            AppDialogs::showWarningDialog(
                self, WarningDialogOptions{.body = question,
                                           .confirmText = QStringLiteral("discardRefusedProduct"),
                                           .onOkTap = [self, stored, refreshProducts] {
                                               if (!ProductsRepository().discardRefusedProduct(stored))
                                                   AppToast::toast(AppText::translate(self, QStringLiteral("tryAgain")), self);
                                               refreshProducts();
                                           }});
        });
    productsColumn->addWidget(dropProduct);
    column->addWidget(products, 1);
    refresh();
    refreshProducts();

    return AppDialogs::showAlertDialog(context, AppAlertDialogOptions{.title = QStringLiteral("refusedInvoices"),
                                                                      .children = {content},
                                                                      .cancelText = QStringLiteral("close"),
                                                                      .dismissible = true,
                                                                      .large = true});
}
