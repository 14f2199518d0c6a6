/*
 * Lays out two halves: the printer list with fields for adding a printer by address, and an
 * editable map from printer address to category. The map is read from the store once, kept in
 * memory, and written back whole after each change. Adding or deleting a mapping recreates the row
 * widgets, while choosing another category in a row changes the map entry alone. build() refreshes
 * colours, hints and the new-mapping box on state changes but leaves the mapping rows as they are.
 * In the map an absent category means disabled; the combo boxes carry kDisabled for it instead.
 */
#include "ui/screens/home/drawer_screens/printers/printers_screen.h"

#include "core/repository/local_store.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "core/repository/categories_repository.h"
#include "core/repository/printers_repo.h"
#include "core/repository/storage_keys.h"
#include "core/utils/app_localizations.h"
#include "base/log.h"
#include "ui/helper/app_toast.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/input_fill.h"
#include "ui/screens/home/drawer_screens/printers/ipv4_filter.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_card.h"
#include "ui/widgets/app_text.h"

namespace {
constexpr int kDisabled = -1; // the "disabled" choice: no category
} // namespace

// The map and the categories are loaded before any widget is made, because the combo boxes and
// rows are filled from them. build() uses the fields, buttons and labels without creating them, so
// it must not run before they all exist.
PrintersScreen::PrintersScreen(PrintersCubit *printers, Session &session, QWidget *parent)
    : BuildableWidget(parent), _session(session), _store(session.store()), _printers(printers)
{
    setObjectName(QStringLiteral("printersScreen"));
    // Unreadable cached categories do not stop the screen: the list stays empty and the boxes then
    // offer just the disabled and all choices.
    try {
        _categories = CategoriesRepository(session).getCachedCategories().value_or(QList<Category>{});
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "cached categories unreadable:" << e.what();
    }
    qCWarning(lcPrinting) << "categories for the printer map:" << _categories.size();
    _map = PrintersCubit::categoryMap(_store);

    auto *halves = new QHBoxLayout(this);
    halves->setContentsMargins(12, 12, 12, 12);
    halves->setSpacing(12);

    // Left: printers, manual printers, rescan.
    auto *left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto *printersBox = new QWidget;
    auto *printersColumn = new QVBoxLayout(printersBox);
    // The true selects management mode, so a tap on a name connects and the test area prints a
    // test.
    _list = new Printers(printers, _store, true, {}, printersBox);
    printersColumn->addWidget(_list, 1);
    auto *manual = new QHBoxLayout;
    _ip = new QLineEdit(printersBox);
    _ip->setObjectName(QStringLiteral("ipField"));
    filterIpv4(_ip);
    _port = new QLineEdit(printersBox);
    _port->setObjectName(QStringLiteral("portField"));
    // The field may stay empty, in which case addManualPrinter() stores the address without a
    // port.
    _port->setValidator(new QIntValidator(0, 65535, _port));
    // setFocus has two overloads; qOverload picks the one without arguments, which fits the
    // signal.
    connect(_ip, &QLineEdit::returnPressed, _port, qOverload<>(&QWidget::setFocus));
    auto *add = new QToolButton(printersBox);
    add->setObjectName(QStringLiteral("addPrinter"));
    add->setText(QStringLiteral("+"));
    connect(add, &QToolButton::clicked, this, &PrintersScreen::addManualPrinter);
    manual->addWidget(_ip, 3);
    manual->addWidget(_port, 1);
    manual->addWidget(add);
    printersColumn->addLayout(manual);
    leftColumn->addWidget(new AppCard(AppCardOptions{.content = printersBox, .fullWidth = true, .title = QStringLiteral("printers")}), 1);
    leftColumn->addWidget(_update = new AppButton(AppColors::primaryColorOne(),
                                        AppButtonOptions{.translation = QStringLiteral("update"),
                                                         .height = Length::h(25),
                                                         .onTap = [this] {
                                                             if (_printers)
                                                                 _printers->onStartScan();
                                                         }}));
    halves->addWidget(left, 1);

    // Right: the printer-to-category map.
    auto *mapBox = new QWidget;
    auto *mapColumn = new QVBoxLayout(mapBox);
    auto *scroll = new QScrollArea(mapBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The second selector reaches the widget inside the viewport, so the card's own background
    // shows behind the rows.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _rows = new QWidget;
    _rowsLayout = new QVBoxLayout(_rows);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _noMappings = new AppText(AppTextOptions{.translation = QStringLiteral("thereAreNoPrinters"), .textAlign = Qt::AlignCenter});
    // The scroll area takes ownership of the rows widget here.
    scroll->setWidget(_rows);
    mapColumn->addWidget(_noMappings);
    mapColumn->addWidget(scroll, 1);
    auto *newRow = new QHBoxLayout;
    _mapAddress = new QLineEdit(mapBox);
    _mapAddress->setObjectName(QStringLiteral("mapAddressField"));
    filterIpv4(_mapAddress);
    // Empty: the printers' port (9100).
    _mapPort = new QLineEdit(mapBox);
    _mapPort->setObjectName(QStringLiteral("mapPortField"));
    _mapPort->setValidator(new QIntValidator(1, 65535, _mapPort));
    connect(_mapAddress, &QLineEdit::returnPressed, _mapPort, qOverload<>(&QWidget::setFocus));
    _newCategory = new QComboBox(mapBox);
    _newCategory->setObjectName(QStringLiteral("newMappingCategory"));
    fillCategories(_newCategory, std::nullopt, false);
    newRow->addWidget(_mapAddress, 2);
    newRow->addWidget(_mapPort, 1);
    newRow->addWidget(_newCategory, 2);
    newRow->addWidget(_save = new AppButton(AppColors::primaryColorOne(),
                                    AppButtonOptions{.translation = QStringLiteral("save"),
                                                     .width = Length::w(60),
                                                     .height = Length::h(25),
                                                     .onTap = [this] { saveMapping(); }}));
    mapColumn->addLayout(newRow);
    halves->addWidget(new AppCard(AppCardOptions{.content = mapBox, .fullWidth = true, .title = QStringLiteral("categoriesPrinters")}), 1);

    // The connection is made before init(), so a state change sent during init() already reaches
    // build(). All widgets that build() touches exist by this point.
    if (printers) {
        connect(printers, &Cubit::stateChanged, this, [this] { build(); });
        printers->init();
    }
    rebuildRows();
    build();
}

// Keeps the last accepted text in a property of the field and puts it back when an edit is
// refused. textEdited fires for the user's edits and not for setText(), so restoring the text does
// not call this handler again.
void PrintersScreen::filterIpv4(QLineEdit *field)
{
    field->setProperty("accepted", QString());
    connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString previous = field->property("accepted").toString();
        if (acceptIpv4Edit(previous, text)) {
            field->setProperty("accepted", text);
        } else {
            // The cursor moves back by the number of characters the refused edit added. If "10.0"
            // becomes "10.0x" with the cursor at 5 and is refused, the sizes differ by 1 and the
            // cursor returns to 4. The lower bound of 0 keeps the position valid after a long
            // paste.
            const int cursor = std::max(0, field->cursorPosition() - int(text.size() - previous.size()));
            field->setText(previous);
            field->setCursorPosition(cursor);
        }
    });
    // clear() does not emit textEdited, so the remembered text is reset here. Otherwise the next
    // edit would be judged against, and could be reverted to, an address that has already been
    // cleared.
    connect(field, &QLineEdit::textChanged, field, [field](const QString &text) {
        if (text.isEmpty())
            field->setProperty("accepted", QString());
    });
}

// Runs at the end of the constructor and again on each cubit state change, so it must keep what
// the user has typed or chosen.
void PrintersScreen::build()
{
    _ip->setPlaceholderText(LocaleEx::tr(QStringLiteral("printerAddress")));
    _port->setPlaceholderText(LocaleEx::tr(QStringLiteral("printerPort")));
    _mapAddress->setPlaceholderText(LocaleEx::tr(QStringLiteral("printerAddress")));
    _mapPort->setPlaceholderText(LocaleEx::tr(QStringLiteral("printerPort")));
    // The address fields in the fill of every other field: set apart from their card in both themes.
    for (QLineEdit *field : {_ip, _port, _mapAddress, _mapPort}) {
        QPalette p = field->palette();
        p.setColor(QPalette::Base, inputFillColor(AppTheme::current()));
        field->setPalette(p);
    }
    // The dark theme's page is the colour these buttons have in the light one.
    const bool dark = AppTheme::current().brightness == AppTheme::Brightness::Dark;
    for (AppButton *button : {_update, _save})
        if (button)
            button->setColor(dark ? AppColors::primaryColorAccentLight() : AppColors::primaryColorOne());
    // The choice is read before fillCategories() clears the box. A disabled choice is passed as no
    // value, which selects index 0, the disabled entry, again. If the chosen category is no longer
    // listed, the box ends up without a selection and saveMapping() treats that as disabled.
    const QVariant chosen = _newCategory->currentData();
    fillCategories(_newCategory, chosen.isValid() && chosen.toLongLong() != kDisabled ? std::optional(chosen.toLongLong()) : std::nullopt,
                   false);
    _noMappings->setVisible(_map.isEmpty());
}

// Refills a box with disabled, all and the categories, then restores the choice by its id. Index
// -1 means nothing is shown as chosen. A row with no category therefore starts blank, while the
// new-mapping box starts at the disabled entry.
void PrintersScreen::fillCategories(QComboBox *box, std::optional<qint64> chosen, bool rowChoice) const
{
    // Clearing and filling would emit index changes that nobody chose; the blocker holds them back
    // until the function returns.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(AppText::translate(this, QStringLiteral("disabled")), qint64(kDisabled));
    box->addItem(AppText::translate(this, rowChoice ? QStringLiteral("All") : QStringLiteral("all")), PrintersCubit::allCategories);
    // The id is the box's data and the value the map stores, so a category without one cannot be
    // offered.
    for (const Category &c : _categories)
        if (c.id)
            box->addItem(AppName::translate(c.arName, c.enName, _session.language), *c.id);
    // A row shows no choice without cached categories, or for an id no longer listed.
    int index = rowChoice ? -1 : 0;
    if (chosen && !(rowChoice && _categories.isEmpty()))
        index = box->findData(*chosen);
    box->setCurrentIndex(index);
}

void PrintersScreen::rebuildRows()
{
    // The layout also holds the stretch added at the end, whose widget() is null; deleting null
    // does nothing, and the item itself is deleted separately.
    while (QLayoutItem *item = _rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (auto it = _map.cbegin(); it != _map.cend(); ++it) {
        // The handlers below capture this copy, so they do not depend on the iterator or the map
        // entry after the loop.
        const QString address = it.key();
        auto *row = new QWidget(_rows);
        row->setObjectName(QStringLiteral("mapping:") + address);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(new AppText(address, row), 2);
        auto *box = new QComboBox(row);
        fillCategories(box, it.value(), true);
        // activated fires when the user picks an entry and not when the code sets the index, so
        // filling the box writes nothing to the store. kDisabled becomes an empty value here and
        // does not enter the map.
        connect(box, &QComboBox::activated, this, [this, box, address] {
            const qint64 id = box->currentData().toLongLong();
            setRowCategory(address, id == kDisabled ? std::nullopt : std::optional(id));
        });
        line->addWidget(box, 2);
        auto *print = new QToolButton(row);
        print->setText(AppText::translate(this, QStringLiteral("print")));
        print->setToolTip(AppText::translate(this, QStringLiteral("print")));
        connect(print, &QToolButton::clicked, this, [this, address] {
            // The cubit is held weakly and can disappear while the row is still on screen, so it
            // is tested at the click.
            if (_printers)
                _printers->networkTestPrint(address);
        });
        line->addWidget(print);
        auto *remove = new QToolButton(row);
        remove->setText(QStringLiteral("✕"));
        remove->setToolTip(AppText::translate(this, QStringLiteral("delete")));
        remove->setStyleSheet(QStringLiteral("color: #d32f2f;"));
        connect(remove, &QToolButton::clicked, this, [this, address] { deleteMapping(address); });
        line->addWidget(remove);
        _rowsLayout->addWidget(row);
        row->show(); // rows made while the screen is up show at once
    }
    // The stretch takes the spare height, which keeps a few rows at the top instead of spreading
    // them out.
    _rowsLayout->addStretch(1);
    _noMappings->setVisible(_map.isEmpty());
}

void PrintersScreen::storeMap()
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (auto it = _map.cbegin(); it != _map.cend(); ++it)
        json[it.key().toStdString()] = it.value() ? nlohmann::ordered_json(*it.value()) : nlohmann::ordered_json(nullptr);
    if (!_store.saveJson(StorageKeys::printersCatId, json))
        AppToast::toast(AppText::translate(this, QStringLiteral("thereWasAnError")), this);
}

// Refuses an empty address, and one that equals the address of a network printer the cubit already
// has. The comparison uses the address as typed, before the port is joined to it.
void PrintersScreen::addManualPrinter()
{
    const QString address = _ip->text().trimmed();
    if (address.isEmpty()) {
        AppToast::toast(AppText::translate(this, QStringLiteral("empty_ip")), this);
        return;
    }
    if (_printers)
        for (const POSPrinterPtr &p : _printers->networkPrinters())
            if (p->address == address) {
                AppToast::toast(AppText::translate(this, QStringLiteral("printer_already_selected")), this);
                return;
            }
    const QString portText = _port->text().trimmed();
    const QString entry = portText.isEmpty() ? address : address + QLatin1Char(':') + portText;
    try {
        PrintersRepo(_store).saveNetworkPrinter(entry);
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "manual printers unreadable:" << e.what();
    }
    // The same entry text goes to the store and to the cubit's list, so both describe one printer.
    // listChanged() follows the append so that whatever it sets off comes after the printer was
    // added. A store exception above is logged and does not prevent this step.
    if (_printers) {
        _printers->networkPrinters().append(NetWorkPrinter::fromManualEntry(entry));
        _printers->listChanged();
    }
    // Clearing the address field also resets the text remembered by its filter.
    _ip->clear();
    _port->clear();
}

void PrintersScreen::saveMapping()
{
    const QString ip = _mapAddress->text().trimmed();
    if (ip.isEmpty()) {
        AppToast::toast(AppText::translate(this, QStringLiteral("empty_ip")), this);
        return;
    }
    // Kept as the manual printers are: "ip", or "ip:port" for another port.
    const QString port = _mapPort->text().trimmed();
    const QString address = port.isEmpty() ? ip : ip + QLatin1Char(':') + port;
    if (_map.contains(address)) {
        AppToast::toast(AppText::translate(this, QStringLiteral("printer_already_selected")), this);
        return;
    }
    const QVariant chosen = _newCategory->currentData();
    // Both a box without a selection and the disabled entry end up as an empty value.
    _map.insert(address, chosen.isValid() && chosen.toLongLong() != kDisabled ? std::optional(chosen.toLongLong()) : std::nullopt);
    rebuildRows();
    storeMap();
}

// The rows are not rebuilt, since the box already shows the choice. An address that is not in the
// map yet would be added by the index operator.
void PrintersScreen::setRowCategory(const QString &address, std::optional<qint64> category)
{
    _map[address] = category;
    storeMap();
}

void PrintersScreen::deleteMapping(const QString &address)
{
    _map.remove(address);
    rebuildRows();
    storeMap();
}
