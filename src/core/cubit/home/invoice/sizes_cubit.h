#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/model/customer.h"
#include "core/model/tailoring/size.h"
#include "core/repository/sizes_repository.h"
#include "core/utils/form_key.h"
#include "core/utils/feedback_sinks.h"

class Session;

// The state of a tailoring pop-up: the cart customer's saved measurement
// sets, and the set being edited in the two-page editor (its name, the
// measurements of the customer's gender, a picture per garment part).
// Each pop-up makes its own holder.
//
// States: "SizesInitial", "Init", "ChangeStep", "SizesLoading", "SizesDone",
// "DeleteSizeLoading", "DeleteSizeDone", "PartSelected", "TypeSelected",
// "Changed". The views read the fields.
class SizesCubit : public Cubit
{
    Q_OBJECT
public:
    // Picture counts of the garment parts 0 collar, 1 pocket, 2 sleeve, 3 jezo.
    static int pictureCount(int partType);

    explicit SizesCubit(Session &session, QObject *parent = nullptr);

    // Where notices go (locale keys: "selectCustomerFirst", "thereWasAnError").
    void setNotice(FeedbackSinks::NoticeSink notice) { _notice = std::move(notice); }
    // Closes the editor (after a save the back office took).
    void setCloseDialog(std::function<void()> closeDialog) { _closeDialog = std::move(closeDialog); }
    // The cart's customer, read at the moment of use; unset, or a source
    // without a cart: no customer (the walk-in one).
    void setCustomerSource(std::function<Customer()> customer) { _customer = std::move(customer); }

    // Fills the editor from a set, or empties it for a new one: 14 male
    // measurements unless the cart customer's gender is "2" (then the 10
    // female ones), whatever gender the set was saved with.
    void init(const std::optional<Size> &size = std::nullopt);
    // Lists the cart customer's sets. A customer without an id gets the
    // notice "selectCustomerFirst" and an empty list (another customer's
    // sets never stay on screen). A reply for a customer that is no longer
    // the one asked for last is dropped.
    QFuture<void> getSizes();
    // Deletes a set; when the back office took it the list loads again
    // (started, not awaited), else the notice "thereWasAnError" and the list
    // stays. Completes when the delete is answered.
    QFuture<void> deleteSize(qint64 id);
    // The editor's page (0 measurements, 1 garment parts).
    void changeStep(int page);
    // The garment part whose pictures are offered, and their count.
    void selectType(int partType);
    // The picture chosen for the part offered; ignored before a part is.
    void selectPart(int picture);
    // A measurement typed (index in the form's order): the chart repaints.
    void onChanged(int index, const QString &text);
    void setName(const QString &name) { _name = name; }
    // Saves the set (a new one without id): with an empty name the editor
    // goes back to page 0 and shows the name's message, nothing is sent.
    // Closes the editor when the back office took it; a refusal keeps the
    // form as it is, with the notice "thereWasAnError". A press while a
    // save runs sends nothing more.
    QFuture<void> finish(std::optional<qint64> id = std::nullopt);

    int step() const { return _step; }
    // The form of the set's name field (its message shows on a refused finish).
    FormKey &nameFormKey() { return _nameFormKey; }
    const QString &name() const { return _name; }
    const QStringList &sizeControllers() const { return _sizeControllers; }
    const Customer &customer() const { return _cartCustomer; }
    bool isMale() const { return _isMale; }
    std::optional<int> partType() const { return _partType; }
    int childCount() const { return _childCount; }
    const std::array<std::optional<int>, 4> &selectedParts() const { return _selectedParts; }
    const QList<Size> &sizes() const { return _sizes; }
    bool loading() const { return _loading; }
    bool deleting() const { return _deleting; }
    bool saving() const { return _saving; }
    // Whether the name field shows its message (after finish without a name).
    bool showValidation() const { return _showValidation; }

private:
    Customer cartCustomer() const;
    void notice(const QString &key);

    Session &_session;
    SizesRepository _repository;
    FeedbackSinks::NoticeSink _notice;
    std::function<void()> _closeDialog;
    std::function<Customer()> _customer;

    QList<Size> _sizes;
    bool _loading = false;
    bool _deleting = false;
    quint64 _listRequest = 0;

    int _step = 0;
    QString _name;
    QStringList _sizeControllers;
    Customer _cartCustomer;
    bool _isMale = true;
    std::optional<int> _partType;
    int _childCount = 0;
    std::array<std::optional<int>, 4> _selectedParts;
    bool _showValidation = false;
    bool _saving = false;
    FormKey _nameFormKey;
};
