/*
 * Lays out the measurements page and ties its inputs to the holder. Fields take their text from
 * the holder once, when made; after that, data flows one way, from each edit into the holder. The
 * chart listens to the same holder, so a typed value reaches it through the holder's state and not
 * from the field.
 */
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_step.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/sizes_cubit.h"
#include "core/model/tailoring/sizes_model.h"
#include "core/utils/form_key.h"
#include "ui/helper/screen_util.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/size_chart.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/size_field.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"

using namespace size_literals;

SizesStep::SizesStep(SizesCubit *sizes, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sizesStep"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing((8_w).rounded());
    auto *left = new QVBoxLayout;
    row->addLayout(left, 1);

    QPointer<SizesCubit> holder(sizes);
    const QWidget *context = this;
    // The name is plain text, so the measurement filter is off. It is the one field here with a
    // form key and a check: a name of spaces alone is trimmed to nothing and gets the message,
    // while nullopt means the name is accepted.
    _name = new SizeField(SizeField::Options{.label = QStringLiteral("size_name"),
                                             .text = sizes->name(),
                                             .number = false,
                                             .autofocus = true,
                                             .formKey = &sizes->nameFormKey(),
                                             .onChanged = [holder](const QString &text) {
                                                 if (holder)
                                                     holder->setName(text);
                                             },
                                             .validate = [context](const QString &text) -> std::optional<QString> {
                                                 if (text.trimmed().isEmpty())
                                                     return AppText::translate(context, QStringLiteral("must_enter_size_name"));
                                                 return std::nullopt;
                                             }},
                          this);
    left->addWidget(_name);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing((5_w).rounded());
    grid->setVerticalSpacing((3_h).rounded());
    // There is one field per value in the holder, and i is both the label key's index and the
    // index reported back by onChanged, so it must not be renumbered for layout.
    for (int i = 0; i < sizes->sizeControllers().size(); ++i) {
        auto *field = new SizeField(SizeField::Options{.label = QString::fromLatin1(SizesModel::maleLabelKeys()[size_t(i)]),
                                                       .text = sizes->sizeControllers().value(i),
                                                       .onChanged = [holder, i](const QString &text) {
                                                           if (holder)
                                                               holder->onChanged(i, text);
                                                       }},
                                    this);
        field->setObjectName(QStringLiteral("sizeField%1").arg(i));
        // Three to a row: field 7 goes to row 2, column 1, and in a set of ten, field 9 stands
        // alone in row 3.
        grid->addWidget(field, i / 3, i % 3);
        _fields.append(field);
    }
    left->addLayout(grid);
    left->addStretch(1);
    // Tab goes from the name through the boxes row by row, as they are read.
    QWidget *previous = _name->form()->editor();
    // setTabOrder links just one pair, so each editor is linked to the one before it to form a
    // chain.
    for (SizeField *field : std::as_const(_fields)) {
        setTabOrder(previous, field->form()->editor());
        previous = field->form()->editor();
    }

    _chart = new SizeChart(sizes, this);
    row->addWidget(_chart, 1);
}
