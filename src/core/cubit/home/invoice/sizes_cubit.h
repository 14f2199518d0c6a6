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
#include "core/utils/feedback_sinks.h"

// The measurements dialog's state holder: the cart customer's saved sets and
// the form that creates or edits one (name, the inputs of the customer's
// gender, a picture per garment part). The dialog shows the form in steps;
// step 0 holds the name.
//
// States: "SizesInitial", "GetSizesLoading", "GetSizesSuccess", "NoCustomer",
// "InitSize", "FormChanged", "ChangeStep", "SizeValidation",
// "SaveSizeLoading", "SaveSizeSuccess", "SaveSizeFailed",
// "DeleteSizeLoading", "DeleteSizeSuccess", "DeleteSizeFailed".
class SizesCubit : public Cubit
{
    Q_OBJECT
public:
    explicit SizesCubit(QObject *parent = nullptr);

    // Where notices go (locale keys: "selectCustomerFirst", "thereWasAnError").
    void setNotice(FeedbackSinks::NoticeSink notice) { _notice = std::move(notice); }
    // Closes the measurements dialog (after a save the back office took).
    void setCloseDialog(std::function<void()> closeDialog) { _closeDialog = std::move(closeDialog); }
    // The cart's customer, read at the moment of use; unset: the process-wide
    // cart customer (InvoiceCubit::selectedCustomerS).
    void setCustomerSource(std::function<Customer()> customer) { _customer = std::move(customer); }

    // Lists the cart customer's sets; a customer without an id gets the
    // notice "selectCustomerFirst" and an empty list. A reply for a customer
    // that is no longer the one asked for last is dropped.
    QFuture<void> getSizes();
    // Fills the form from a chosen set, or empties it for a new one. The
    // inputs are the 14 male ones unless the cart customer's gender is "2"
    // (then the 10 female ones).
    void init(const std::optional<Size> &size = std::nullopt);
    // Saves the form: refused with the validation shown (back on step 0)
    // while the name is empty; ignored while a save is running. Closes the
    // dialog when the back office took it, else the notice "thereWasAnError".
    QFuture<void> finish();
    // Deletes a set and lists the sets again; a refusal gives the notice.
    QFuture<void> deleteSize(qint64 id);

    // The form's values, as the dialog edits them.
    void setName(const QString &name);
    void setInput(int index, const QString &text);
    void choosePart(int part, std::optional<int> picture);
    void setStep(int step);

    const QList<Size> &sizes() const { return _sizes; }
    bool loading() const { return _loading; }
    bool saving() const { return _saving; }
    const QString &name() const { return _name; }
    bool male() const { return _male; }
    const QStringList &inputs() const { return _inputs; }
    const std::array<std::optional<int>, 4> &partChoices() const { return _partChoices; }
    // The set being edited (none for a new one).
    std::optional<qint64> editedId() const { return _editedId; }
    int step() const { return _step; }
    // Whether the form shows its validation messages (set by a refused save).
    bool showValidation() const { return _showValidation; }

private:
    Customer cartCustomer() const;
    void notice(const QString &key);

    SizesRepository _repository;
    FeedbackSinks::NoticeSink _notice;
    std::function<void()> _closeDialog;
    std::function<Customer()> _customer;

    QList<Size> _sizes;
    bool _loading = false;
    quint64 _listRequest = 0;

    QString _name;
    bool _male = true;
    QStringList _inputs;
    std::array<std::optional<int>, 4> _partChoices;
    std::optional<qint64> _editedId;
    int _step = 0;
    bool _showValidation = false;
    bool _saving = false;
};
