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
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"

namespace {

// The table's column titles follow the language.
class RefusedInvoicesTable : public QTableView
{
public:
    explicit RefusedInvoicesTable(RefusedInvoicesModel *model, QWidget *parent) : QTableView(parent), _model(model)
    {
        setObjectName(QStringLiteral("refusedInvoicesTable"));
        setModel(model);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setWordWrap(true);
        verticalHeader()->hide();
        horizontalHeader()->setStretchLastSection(true);
        horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        horizontalHeader()->setSectionResizeMode(RefusedInvoicesModel::messageColumn, QHeaderView::Stretch);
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
        const QStringList keys{QStringLiteral("invoice_no"), QStringLiteral("date"), QStringLiteral("total"),
                               QStringLiteral("refusalMessage")};
        QStringList titles;
        for (const QString &key : keys)
            titles << AppText::translate(this, key);
        _model->setTitles(titles);
    }
    RefusedInvoicesModel *_model;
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
    auto *table = new RefusedInvoicesTable(model, content);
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
    refresh();

    return AppDialogs::showAlertDialog(context, AppAlertDialogOptions{.title = QStringLiteral("refusedInvoices"),
                                                                      .children = {content},
                                                                      .cancelText = QStringLiteral("close"),
                                                                      .dismissible = true,
                                                                      .large = true});
}
