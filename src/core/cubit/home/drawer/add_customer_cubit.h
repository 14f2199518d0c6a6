#pragma once

#include "core/session/session.h"
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/dto/customer_dto.h"
#include "core/repository/customers_repository.h"
#include "core/utils/form_key.h"

class DrawerCubit;
class InvoiceCubit;
class QWidget;
class TextEditingController;

// The add-customer form: seven fields keyed by the phone number. "check"
// looks the phone up; a known customer fills the form and saving updates
// it, an unknown one is added. Offline there is no check and the customer
// is kept on this machine (cache and upload list) until the back office has it.
//
// States: "AddCustomerInitial", "CheckCustomerLoading", "CheckCustomerDone",
// "CheckCustomerFailed", "ChangeISO", "AddCustomerLoading",
// "AddCustomerSuccess", "AddCustomerError".
class AddCustomerCubit : public Cubit
{
    Q_OBJECT
public:
    enum Field { enNameField, arNameField, enAddressField, arAddressField, phoneField, taxNumberField, emailField };
    static constexpr int fieldCount = 7;

    explicit AddCustomerCubit(Session &session, QObject *parent = nullptr);
    ~AddCustomerCubit() override;

    // Takes the phone the cart handed over (the edit button) and checks it.
    // The drawer and the cart are the neighbours a save talks to; either may be null.
    void init(DrawerCubit *drawer, InvoiceCubit *invoice);

    QFuture<void> checkCustomer();
    // Validates, then adds or updates online, or keeps the customer offline.
    QFuture<void> addCustomer(const QWidget *context = nullptr);
    // None or empty changes nothing; otherwise the code in capitals, announced.
    void changeISO(const std::optional<QString> &code);

    // The body a save sends now (phone digits of any script as 0-9).
    CustomerDTO request() const;

    // The rule of each field: the Arabic name must be present and the phone
    // number 9 to 11 characters long; none when the text passes.
    // What a field's text alone decides (the phone needs the country: validate).
    static std::optional<QString> validateField(int index, const QString &text);
    // The same for this form: the phone must be a valid number of the chosen country.
    std::optional<QString> validate(int index, const QString &text) const;
    // The phone as it is kept: the chosen country's national number when it
    // is one (a pasted "+966 50 123 4567" is "0501234567"), else its digits.
    QString phone() const;
    // The index of the first field that fails, or none.
    std::optional<int> firstInvalidField() const;

    const QStringList &labels() const { return _labels; }
    FormKey *formKey(int index) { return &_formKeys.at(size_t(index)); }
    TextEditingController *controller(int index) const { return _controllers.at(size_t(index)); }
    const QString &iso() const { return _iso; }
    bool checkDone() const { return _checkDone; }
    const QStringList &countries() const { return _countries; }

private:
    Session &_session;
    void clearForm();
    void saved(const QWidget *context);

    QStringList _labels;
    std::array<FormKey, fieldCount> _formKeys;
    std::array<TextEditingController *, fieldCount> _controllers{};
    QString _iso = QStringLiteral("SA");
    bool _checkDone = false;
    CustomersRepository _customersRepository;
    QStringList _countries;
    QPointer<DrawerCubit> _drawer;
    QPointer<InvoiceCubit> _invoice;
};
