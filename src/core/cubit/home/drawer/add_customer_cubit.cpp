/*
 * Runs the customer form from phone look-up to save. The field controllers hold the working data:
 * a look-up writes a known customer into them, and request() reads them back into the body that is
 * saved. init() comes first, as it supplies the drawer and the cart; both are weak pointers, and
 * their steps are skipped when they are gone. Online work finishes in continuations that end with
 * a state telling the screen to read the fields again.
 */
#include "core/cubit/home/drawer/add_customer_cubit.h"
#include "base/future_anchor.h"
#include "core/session/session.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "core/utils/feedback_bridge.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/drawer/entry_form.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/helpers/phone_number_library.h"
#include "core/network/api_exception.h"
#include "core/network/my_connectivity.h"
#include "core/repository/init_data_repository.h"
#include "core/utils/app_localizations.h"
#include "base/log.h"
#include "core/utils/text_editing_controller.h"
#include "core/utils/validation_functions.h"

namespace {

// Digits of any script (Arabic-Indic included) as 0-9; other characters stay.
QString latinDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // digitValue() gives -1 for a character that is no digit, which is then copied as it is.
        // Arabic-Indic five gives 5, and '0' + 5 is "5".
        const int d = c.digitValue();
        out += d >= 0 && d <= 9 ? QChar(u'0' + d) : c;
    }
    return out;
}

} // namespace

// The labels stand in the order of the Field enum, since both are reached by the same index.
// Started offline, the check counts as done, because no look-up can be made.
AddCustomerCubit::AddCustomerCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("AddCustomerCubit"), QStringLiteral("AddCustomerInitial"), parent), _session(session),
      _labels{QStringLiteral("Name in English"), QStringLiteral("الاسم باللغه العربية"), QStringLiteral("Address"),
              QStringLiteral("العنوان"),         QStringLiteral("Phone Number"),         QStringLiteral("tax_number"),
              QStringLiteral("email")},
      _checkDone(!connectivity().isOnline()), _customersRepository(session),
      _countries{QStringLiteral("EG"), QStringLiteral("SD"), QStringLiteral("BH"), QStringLiteral("AE"),
                 QStringLiteral("KW"), QStringLiteral("OM"), QStringLiteral("IN"), QStringLiteral("YE"),
                 QStringLiteral("PK"), QStringLiteral("BD"), QStringLiteral("SA"), QStringLiteral("QA"),
                 QStringLiteral("PH")}
{
    for (auto &c : _controllers)
        c = new TextEditingController(this);
}

AddCustomerCubit::~AddCustomerCubit() = default;

void AddCustomerCubit::init(DrawerCubit *drawer, InvoiceCubit *invoice)
{
    _drawer = drawer;
    _invoice = invoice;
    if (!drawer || drawer->customerPhone().isEmpty())
        return;
    // The number goes into the field first, because checkCustomer() reads it from there and not
    // from the drawer.
    _controllers[phoneField]->setText(drawer->customerPhone());
    checkCustomer();
    // The handed-over number is used up, so opening the form again does not fill it in a second
    // time.
    drawer->setCustomerPhone(QString());
}

std::optional<QString> AddCustomerCubit::validateField(int index, const QString &text)
{
    // The Arabic name is the one field judged here; any other index passes.
    if (index == arNameField)
        return Validation::validateText(text, QStringLiteral("الاسم باللغه العربية"));
    return std::nullopt;
}

// Whether a phone passes depends on the chosen country, so the same text can pass or fail after
// changeISO().
std::optional<QString> AddCustomerCubit::validate(int index, const QString &text) const
{
    if (index != phoneField)
        return validateField(index, text);
    if (!PhoneNumberLibrary::nationalNumber(text, _iso))
        return LocaleEx::tr(QStringLiteral("invalidPhone"));
    return std::nullopt;
}

QString AddCustomerCubit::phone() const
{
    const QString typed = _controllers[phoneField]->text().trimmed();
    // Text that is no number of the country keeps its other characters: "٠٥٠ 12" would become "050
    // 12", with the blank inside still there.
    return PhoneNumberLibrary::nationalNumber(typed, _iso).value_or(latinDigits(typed));
}

std::optional<int> AddCustomerCubit::firstInvalidField() const
{
    // Only index 1 (Arabic name) and index 4 (phone) can fail, so with both wrong the result is 1.
    for (int i = 0; i < fieldCount; ++i)
        if (validate(i, _controllers[size_t(i)]->text()))
            return i;
    return std::nullopt;
}

// Looks up the phone as phone() gives it at the moment of the call. A failed look-up leaves the
// done flag as it was, while an unknown number still counts as a finished check.
QFuture<void> AddCustomerCubit::checkCustomer()
{
    if (!connectivity().isOnline()) {
        _checkDone = true;
        emitState(QStringLiteral("CheckCustomerDone"));
        return QtFuture::makeReadyFuture();
    }
    emitState(QStringLiteral("CheckCustomerLoading"));
    const QString phone = this->phone();
    return _customersRepository.isRegistered(phone).then(futureAnchor(), whileAlive(this, [this](QFuture<std::optional<Customer>> done) {
        // close() can come before destruction, and a closed holder must not have its fields
        // rewritten.
        if (isClosed())
            return;
        std::optional<Customer> found;
        try {
            // result() throws again what the look-up failed with, which is why the continuation
            // takes the future and not its value.
            found = done.result();
        } catch (...) {
            // The cashier is told and can check again; the form stays as it was.
            qCWarning(lcNetwork) << "the customer look-up failed:" << errorText(std::current_exception());
            Feedback::toast(QStringLiteral("checkCustomerFailed"));
            emitState(QStringLiteral("CheckCustomerFailed"));
            return;
        }
        if (found) {
            // A value missing from the record leaves what the cashier typed in that field.
            const auto put = [this](int field, const std::optional<QString> &value) {
                if (value)
                    _controllers[size_t(field)]->setText(*value);
            };
            put(enNameField, found->enName);
            put(arNameField, found->arName);
            put(enAddressField, found->enAddress);
            put(arAddressField, found->arAddress);
            put(phoneField, found->phone);
            if (found->taxNumber)
                put(taxNumberField, QString::number(*found->taxNumber));
            put(emailField, found->email);
            // The country decides how phone() reads the number just put in, so it is set before
            // the check is announced; "ChangeISO" therefore arrives ahead of "CheckCustomerDone".
            if (found->countryCode)
                changeISO(found->countryCode);
        }
        _checkDone = true;
        emitState(QStringLiteral("CheckCustomerDone"));
    }));
}

void AddCustomerCubit::changeISO(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return;
    // Kept in capitals, so "sa" from clearForm() and the initial "SA" are the same code.
    _iso = code->toUpper();
    emitState(QStringLiteral("ChangeISO"));
}

CustomerDTO AddCustomerCubit::request() const
{
    CustomerDTO d;
    d.enName = _controllers[enNameField]->text();
    d.arName = _controllers[arNameField]->text();
    d.phone = phone();
    d.countryCode = _iso;
    // The tax number may be typed in Arabic-Indic digits too; it is sent with 0-9.
    d.taxNumber = latinDigits(_controllers[taxNumberField]->text());
    d.arAddress = _controllers[arAddressField]->text();
    d.enAddress = _controllers[enAddressField]->text();
    d.email = _controllers[emailField]->text();
    return d;
}

void AddCustomerCubit::clearForm()
{
    for (TextEditingController *c : _controllers)
        c->clear();
    // Back to the starting country, which also emits "ChangeISO" before the caller's own success
    // state.
    changeISO(QStringLiteral("sa"));
}

// Ends an online save. The form is emptied and the check flag dropped before "AddCustomerSuccess",
// so listeners to that state find a form ready for the next customer, whose phone is not checked
// yet.
void AddCustomerCubit::saved(const QWidget *context)
{
    clearForm();
    _checkDone = false;
    Feedback::toast(QStringLiteral("customerAdded"), context);
    if (_invoice)
        _invoice->getCustomers(context);
    emitState(QStringLiteral("AddCustomerSuccess"));
}

QFuture<void> AddCustomerCubit::addCustomer(const QWidget *context)
{
    // The right is tested before anything else, so without it no field is validated and no state
    // is emitted.
    if (!EntryForm::allowed(_session.rights().mayAddCustomers, context))
        return QtFuture::makeReadyFuture();
    // Each field is its own form, validated in order up to the first that fails.
    for (int i = 0; i < fieldCount; ++i)
        if (!_formKeys[size_t(i)].validate())
            return QtFuture::makeReadyFuture();
    if (firstInvalidField())
        return QtFuture::makeReadyFuture(); // without a screen the rules still hold
    if (state() == QStringLiteral("AddCustomerLoading"))
        return QtFuture::makeReadyFuture(); // one save at a time
    emitState(QStringLiteral("AddCustomerLoading"));
    // Taken once, so typing while the save is under way does not change what is sent.
    const CustomerDTO body = request();
    // The screen may close before the reply comes; the pointer is then null instead of dangling.
    const QPointer<const QWidget> screen(context);

    if (!connectivity().isOnline()) {
        // When the customer could not be kept, the form stays filled and the cashier can try
        // again.
        if (!EntryForm::keptOffline(_customersRepository.addOfflineCustomer(body.toModel()), context)) {
            emitState(QStringLiteral("AddCustomerError"));
            return QtFuture::makeReadyFuture();
        }
        clearForm();
        if (_invoice)
            _invoice->init(context, true);
        Feedback::toast(QStringLiteral("customerAdded"), context);
        emitState(QStringLiteral("AddCustomerSuccess"));
        // Last: the sales screen replaces this form (and its holder).
        if (_drawer)
            _drawer->changeScreen(DrawerCubit::homeBodyScreen, 0);
        return QtFuture::makeReadyFuture();
    }

    // The look-up's continuation works on its own copies of the repository and the body, so it
    // does not need this holder to be alive.
    const CustomersRepository repository = _customersRepository;
    // The inner step returns a future itself, and unwrap() flattens the two into one. If the
    // look-up fails, neither update nor add is run, and the failure arrives at the last
    // continuation.
    return repository.isRegistered(body.phone.trimmed())
        .then([repository, body](const std::optional<Customer> &known) {
            // Looked up again: the number may have changed since the check.
            return known ? repository.update(body, known->id.value_or(0)) : repository.addCustomer(body);
        })
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this, screen](QFuture<ApiReply> done) {
            if (isClosed())
                return;
            // A save that is not accepted leaves the typed fields in place; only saved() clears
            // them.
            if (!EntryForm::accepted(done, screen)) {
                emitState(QStringLiteral("AddCustomerError"));
                return;
            }
            saved(screen);
        }));
}
