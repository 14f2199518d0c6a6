/*
 * Shows a product's facts in a read-only dialog, opened from a cart line. The constructor lays out
 * two rows of equal boxes, first name and type, then barcode, available count and cost, and keeps
 * the boxes in one list in that order. Before the dialog opens, the tapped line's count is handed
 * to the cart found above the context. Without such a cart the dialog still opens.
 */
#include "ui/screens/home/body/invoice/pop_ups/product_info_pop_up.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pop_ups/segment.h"
#include "ui/widgets/dialog/app_dialogs.h"

namespace {
// A number in its shortest decimal form with at least one decimal ("2.0").
QString shortest(double value)
{
    // A whole number comes out without a point, so 2 becomes "2" and then "2.0"; 2.5 stays as it
    // is, and an exponent form such as "1e+20" gets no suffix.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

// The cost can hold a number, a text or neither, so its type is tested before each read. A numeric
// 2 shows as "2" here, without the ".0" that shortest() adds. An empty text counts as no cost.
QString ProductInfoPopUp::costText(const Product &product)
{
    if (product.cost.is_number())
        return QString::number(product.cost.get<double>(), 'g', QLocale::FloatingPointShortest);
    if (product.cost.is_string() && !product.cost.get<std::string>().empty())
        return QString::fromStdString(product.cost.get<std::string>());
    return QStringLiteral("-");
}

ProductInfoPopUp::ProductInfoPopUp(const Product &product, const QString &language, QWidget *parent)
    : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("productInfoPopUp"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Adds one row of value and label pairs. The gap goes before each box but the first, so three
    // boxes get two gaps, and the equal stretch shares out the remaining width.
    const auto addRow = [this, column](const QList<std::pair<QString, QString>> &boxes) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            if (i > 0)
                row->addWidget(SizeExtensionBox::widthBox(10, this));
            Segment *box = segment(this, boxes[i].first, boxes[i].second);
            row->addWidget(box, 1);
            _segments.append(box);
        }
        column->addLayout(row);
        column->addWidget(SizeExtensionBox::heightBox(10, this));
    };
    addRow({{AppName::translate(product.arName, product.enName, language), QStringLiteral("product")},
            {AppName::translate(product.arType, product.enType, language), QStringLiteral("type")}});
    addRow({{product.barcode.value_or(QStringLiteral("-")), QStringLiteral("barcode")},
            {QString::number(product.availableCount), QStringLiteral("availableCount")},
            {costText(product), QStringLiteral("cost")}});
    build();
}

void ProductInfoPopUp::build()
{
    setMinimumWidth(Length::w(480).rounded());
}

QFuture<void> onProdNameTap(const Session &session, QWidget *context, const Product &product, qsizetype lineIndex)
{
    if (InvoiceCubit *cart = BlocProvider::of<InvoiceCubit>(context)) {
        // The index is checked against the counters, so a line that is not in the cart skips the
        // selection and still shows the facts.
        if (lineIndex >= 0 && lineIndex < cart->counters().size())
            cart->initializeController(shortest(cart->counters()[lineIndex]));
    }
    AppAlertDialogOptions options;
    options.title = QStringLiteral("aboutProduct");
    options.children = {new ProductInfoPopUp(product, session.language)};
    // There is nothing to accept here, so the dialog has a cancel button only.
    options.confirmText = std::nullopt;
    options.cancelText = QStringLiteral("cancel");
    return AppDialogs::showAlertDialog(context, std::move(options));
}
