/*
 * Opens a dialog with one selectable row for each unit of a product family. The holders are looked
 * up above the context, the unit holder is prepared with the family, and only then are the rows
 * built. From there each row works on its own: it passes its position to the unit holder and
 * closes the dialog.
 */
#include "ui/screens/home/body/invoice/pop_ups/unit_pop_up.h"

#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/unit_cubit.h"
#include "core/session/session.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/screen_util.h"
#include "ui/screens/home/body/invoice/pop_ups/unit_row.h"
#include "ui/widgets/dialog/app_dialogs.h"

UnitPopUp::UnitPopUp(const QList<Product> &family, UnitCubit *unit, InvoiceCubit *cart, const QString &language,
                     QWidget *parent)
    : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("unitPopUp"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < family.size(); ++i) {
        // The index becomes the row's position, the number it later selects by, so the rows must
        // keep the order of the family given to init().
        auto *row = new UnitRow(i, unit, family[i], cart, language, this);
        column->addWidget(row);
        _rows.append(row);
    }
    build();
}

void UnitPopUp::build()
{
    setMinimumWidth(Length::w(420).rounded());
}

QFuture<void> onProductUnitTap(const Session &session, QWidget *context, QList<Product> family)
{
    UnitCubit *unit = BlocProvider::of<UnitCubit>(context);
    InvoiceCubit *cart = BlocProvider::of<InvoiceCubit>(context);
    // Without both holders or any unit there is nothing to choose, so the caller gets a finished
    // future and no dialog opens.
    if (!unit || !cart || family.isEmpty())
        return QtFuture::makeReadyFuture();
    // Must come before the rows are built, as each row reads the selected unit in its constructor.
    unit->init(std::nullopt, std::nullopt, family);

    AppAlertDialogOptions options;
    options.title = QStringLiteral("select_unit");
    options.children = {new UnitPopUp(family, unit, cart, session.language)};
    options.hasActions = false;
    options.confirmText = std::nullopt;
    options.cancelText = std::nullopt;
    options.isUnit = true;
    options.unitCubit = unit;
    return AppDialogs::showAlertDialog(context, std::move(options));
}
