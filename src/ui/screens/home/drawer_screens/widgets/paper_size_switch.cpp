/*
 * Ties a drop-down of paper sizes to the paper size held by the drawer cubit. A choice goes to
 * changePaperSize(), and each cubit state runs showCurrent(), which moves the combo box to the
 * held size without reporting that as a new choice. Entry positions are used directly as PaperSize
 * values, so the two orders must agree.
 */
#include "ui/screens/home/drawer_screens/widgets/paper_size_switch.h"

#include <QComboBox>
#include <QHBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"

namespace {

// "58 mm" read left to right also in an Arabic (right-to-left) window,
// where the number and the unit would otherwise swap places.
QStringList shownLabels()
{
    QStringList out;
    // U+200E is the invisible left-to-right mark. Only the shown text gets it, and the order of
    // the labels stays as it is.
    for (const QString &label : PaperSizeEx::labels())
        out << QChar(0x200E) + label;
    return out;
}

} // namespace

PaperSizeSwitch::PaperSizeSwitch(QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("paperSizeSwitch"));
    _drawer = BlocProvider::of<DrawerCubit>(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _dropdown = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("paper_size"),
                                                     .entries = shownLabels(),
                                                     .translate = false,
                                                     .initial = _drawer ? int(_drawer->paperSize()) : 0,
                                                     .onChanged =
                                                         [this](int index) {
                                                             // A combo box reports -1 when nothing is selected,
                                                             // so the range is tested before the cast to
                                                             // PaperSize.
                                                             if (_drawer && index >= 0 && index <= 2)
                                                                 _drawer->changePaperSize(PaperSize(index));
                                                         }},
                                this);
    row->addWidget(_dropdown, 1);
    if (_drawer)
        connect(_drawer, &Cubit::stateChanged, this, [this] { showCurrent(); });
    build();
}

void PaperSizeSwitch::showCurrent()
{
    if (!_drawer)
        return;
    QComboBox *combo = _dropdown->combo();
    const int wanted = int(_drawer->paperSize());
    if (combo->currentIndex() != wanted) {
        // Keeps the combo box silent while the index is set from the cubit; otherwise the change
        // could come back through onChanged as if the user had made it.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(wanted);
    }
}

void PaperSizeSwitch::build()
{
    showCurrent();
}
