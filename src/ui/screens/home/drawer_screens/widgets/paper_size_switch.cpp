#include "ui/screens/home/drawer_screens/widgets/paper_size_switch.h"

#include <QComboBox>
#include <QHBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"

PaperSizeSwitch::PaperSizeSwitch(QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("paperSizeSwitch"));
    _drawer = BlocProvider::of<DrawerCubit>(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _dropdown = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("paper_size"),
                                                     .entries = PaperSizeEx::labels(),
                                                     .translate = false,
                                                     .initial = _drawer ? int(_drawer->paperSize()) : 0,
                                                     .onChanged =
                                                         [this](int index) {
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
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(wanted);
    }
}

void PaperSizeSwitch::build()
{
    showCurrent();
}
