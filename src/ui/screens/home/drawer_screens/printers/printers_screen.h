#pragma once

#include <QMap>
#include <QPointer>
#include <optional>

#include "core/model/category.h"
#include "ui/helper/rebuild.h"

class LocalStore;
class Session;
class PrintersCubit;
class Printers;
class AppButton;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class AppText;

// The back-office printers screen (body 4 of the home screen): the printer
// list with manual network printers (address and port), and the map that
// sends each product category's kitchen tickets to network printers.
class PrintersScreen : public BuildableWidget
{
    Q_OBJECT
public:
    // The category mapping is stored in `store`, which outlives the screen.
    PrintersScreen(PrintersCubit *printers, Session &session, QWidget *parent = nullptr);

    Printers *printerList() const { return _list; }
    QLineEdit *ipField() const { return _ip; }
    QLineEdit *portField() const { return _port; }
    QLineEdit *mapAddressField() const { return _mapAddress; }
    QComboBox *newMappingCategory() const { return _newCategory; }
    const QMap<QString, std::optional<qint64>> &printersCatId() const { return _map; }
    const QList<Category> &categories() const { return _categories; }

    // The screen's actions, as its buttons call them.
    void addManualPrinter();
    void saveMapping();
    void setRowCategory(const QString &address, std::optional<qint64> category);
    void deleteMapping(const QString &address);

protected:
    void build() override;

private:
    const Session &_session;
    LocalStore &_store;
    void rebuildRows();
    void storeMap();
    void fillCategories(QComboBox *box, std::optional<qint64> chosen, bool rowChoice) const;
    static void filterIpv4(QLineEdit *field);

    QPointer<PrintersCubit> _printers;
    QList<Category> _categories;
    QMap<QString, std::optional<qint64>> _map;
    Printers *_list;
    QLineEdit *_ip;
    QLineEdit *_port;
    QLineEdit *_mapAddress;
    QLineEdit *_mapPort;
    QComboBox *_newCategory;
    AppButton *_update = nullptr;
    AppButton *_save = nullptr;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    AppText *_noMappings;
};
