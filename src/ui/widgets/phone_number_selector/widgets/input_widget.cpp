#include "ui/widgets/phone_number_selector/widgets/input_widget.h"
#include "base/future_anchor.h"

#include "core/helpers/phone_number_library.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPromise>
#include <QRegularExpression>

#include "core/utils/text_editing_controller.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/input_fill.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/phone_number_selector/providers/country_provider.h"
#include "ui/widgets/phone_number_selector/utils/deferred_future.h"
#include "ui/widgets/phone_number_selector/utils/phone_number_util.h"
#include "ui/widgets/phone_number_selector/utils/util.h"
#include "ui/widgets/phone_number_selector/widgets/selector_button.h"

namespace {

// The field holds the number as the chosen country dials it at home: a
// number written or pasted in another form ("+966 50 123 4567",
// "00966501234567", "050-123-4567") becomes that national number; anything
// else keeps its digits (of any script, as 0-9), at most 15 of them.
class PhoneTextFormatter : public TextInputFormatter
{
public:
    explicit PhoneTextFormatter(std::function<QString()> iso) : _iso(std::move(iso)) {}
    QString format(const QString &, const QString &newText) const override
    {
        // Digits typed one by one stay as typed; a number in a written form
        // (signs, spaces, a leading "00") is read as the number it is.
        static const QRegularExpression written(QStringLiteral("^\\s*00|[+\\s().-]"));
        if (newText.contains(written)) {
            if (const auto national = PhoneNumberLibrary::nationalNumber(newText, _iso ? _iso() : QStringLiteral("SA")))
                return *national;
        }
        QString digits;
        for (const QChar c : newText)
            if (c.isDigit())
                digits += QChar('0' + c.digitValue());
        return digits.left(15);
    }

private:
    std::function<QString()> _iso;
};

QString keepDigitsAndPlus(const QString &text)
{
    static const QRegularExpression other(QStringLiteral("[^0-9+]"));
    return QString(text).remove(other);
}

} // namespace

PhoneNumberField::PhoneNumberField(PhoneNumberFieldOptions options, QWidget *parent)
    : BuildableWidget(parent), _options(std::move(options)), _controller(_options.controller),
      _row(new QHBoxLayout(this))
{
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(0);
    loadCountries();

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("phoneDivider"));
    divider->setFixedWidth(2);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::grey().name()));

    FormFieldOptions field;
    field.key = _options.formKey;
    field.text = _controller ? _controller->text() : QString();
    field.autofocus = true;
    field.keyboardType = TextInputType{TextInputType::Kind::Phone};
    field.textDirection = Qt::LeftToRight; // numbers read left to right in Arabic too
    field.textAlign = Qt::AlignLeading | Qt::AlignVCenter;
    field.formatters = phoneFormatters([this] {
        return _selectedCountry ? _selectedCountry->alpha2Code : QStringLiteral("SA");
    });
    field.validate = _options.validator;
    field.boxColor = QColor(Qt::transparent);
    // The row gives the height: the digits take all of it.
    field.contentPadding = QMargins(Length::w(10).rounded(), 0, Length::w(10).rounded(), 0);
    const TextStyle style = _options.textStyle.value_or(AppTextStyles::bold_14());
    field.size = style.size.value;
    field.textColor = style.color.value_or(AppTheme::current().primaryColorDark);
    field.onFieldSubmitted = [this](const QString &text) {
        if (_options.onSubmitted)
            _options.onSubmitted(text);
    };
    field.onChanged = [this](const QString &text) {
        if (_settingText)
            return;
        if (_controller) {
            _settingText = true;
            _controller->setText(text);
            _settingText = false;
        }
        phoneNumberControllerListener();
    };
    _field = formField(this, std::move(field));

    _row->addSpacing(12);
    _row->addWidget(divider);
    _row->addWidget(_field, 1);
    rebuildSelector();

    // Text the caller puts into its controller is shown but starts no check.
    if (_controller)
        connect(_controller, &TextEditingController::changed, this, [this] {
            if (!_settingText && _controller->text() != _field->text())
                showText(_controller->text());
        });
    build();
    initialiseWidget();
}

TextInputFormatters PhoneNumberField::phoneFormatters(std::function<QString()> iso)
{
    return {std::make_shared<PhoneTextFormatter>(std::move(iso))};
}

void PhoneNumberField::build()
{
    // At least the design's height; more when the digits or the check's
    // message under them need it.
    setMinimumHeight(Length::h(48).rounded());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    update();
}

void PhoneNumberField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inputFillColor(AppTheme::current())); // like every other field: set apart from its card
    const double radius = Length::r(4).px();
    painter.drawRoundedRect(rect(), radius, radius);
}

void PhoneNumberField::setOptions(PhoneNumberFieldOptions options)
{
    const int oldHash = _options.initialNumber.hash;
    _options = std::move(options);
    loadCountries(_selectedCountry);
    if (oldHash != _options.initialNumber.hash) {
        if (!_selectedCountry || _selectedCountry->alpha2Code != _options.initialNumber.isoCode.value_or(QString()))
            loadCountries();
        initialiseWidget();
    }
    rebuildSelector();
}

void PhoneNumberField::loadCountries(std::optional<Country> previouslySelectedCountry)
{
    QList<Country> list = CountryProvider::getCountriesData(_options.allowedCountries);
    std::optional<Country> chosen = previouslySelectedCountry;
    if (!chosen && !list.isEmpty())
        chosen = Utils::getInitialSelectedCountry(list, _options.initialNumber.isoCode.value_or(QString()));
    QList<Country> unique;
    for (const Country &country : list)
        if (!unique.contains(country))
            unique << country;
    _countries = unique;
    _selectedCountry = chosen;
}

void PhoneNumberField::rebuildSelector()
{
    if (_selector) {
        // The old selector may be the one whose menu is reporting the choice.
        _selector->hide();
        _selector->deleteLater();
    }
    _selector = new SelectorButton(_countries, _selectedCountry, _options.config,
                                   [this](const Country &country) { onCountryChanged(country); }, this);
    _row->insertWidget(0, _selector);
}

void PhoneNumberField::onCountryChanged(const Country &country)
{
    _selectedCountry = country;
    rebuildSelector();
    phoneNumberControllerListener();
}

void PhoneNumberField::showText(const QString &text)
{
    _settingText = true;
    _field->setText(text);
    _settingText = false;
}

void PhoneNumberField::initialiseWidget()
{
    const PhoneNumber initial = _options.initialNumber;
    if (!initial.phoneNumber || initial.phoneNumber->isEmpty() || !initial.isoCode)
        return;
    // A check may outlive the field.
    PhoneNumberUtil::isValidNumber(*initial.phoneNumber, *initial.isoCode).then(futureAnchor(), whileAlive(this, [this](bool valid) {
        if (!valid)
            return;
        // The caller may have handed a new initial number meanwhile.
        PhoneNumber::getParsableNumber(_options.initialNumber)
            .then(futureAnchor(), whileAlive(this, [this](const QString &parsable) {
                const QString text = keepDigitsAndPlus(parsable);
                if (_controller) {
                    _settingText = true;
                    _controller->setText(text);
                    _settingText = false;
                }
                showText(text);
                phoneNumberControllerListener();
            }))
            .onFailed(futureAnchor(), whileAlive(this, [] {})); // the field keeps its text; later edits are checked as usual
    }));
}

void PhoneNumberField::phoneNumberControllerListener()
{
    if (!_selectedCountry)
        return;
    const QString digits = keepDigitsAndPlus(_controller ? _controller->text() : _field->text());
    getParsedPhoneNumber(digits, _selectedCountry->alpha2Code)
        .then(futureAnchor(), whileAlive(this, [this, digits](const std::optional<QString> &normalised) {
            if (!_selectedCountry)
                return;
            const Country country = *_selectedCountry; // as chosen now, not when the check started
            const QString number = normalised ? *normalised : country.dialCode + digits;
            const QPointer<PhoneNumberField> self(this); // the caller may close the form on the number
            if (_options.onNumberChanged)
                _options.onNumberChanged(PhoneNumber(country.alpha2Code, number, country.dialCode));
            if (self && _options.onNumberValidated)
                _options.onNumberValidated(normalised.has_value());
        }));
}

QFuture<std::optional<QString>> PhoneNumberField::getParsedPhoneNumber(const QString &text, const QString &isoCode)
{
    using Result = std::optional<QString>;
    if (text.isEmpty() || isoCode.isEmpty())
        return deferredFuture<Result>([] { return Result(); });
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    auto done = [promise](Result result) {
        promise->addResult(result);
        promise->finish();
    };
    PhoneNumberUtil::isValidNumber(text, isoCode).then(futureAnchor(), [=](bool valid) {
        if (!valid)
            return done(Result());
        PhoneNumberUtil::normalizePhoneNumber(text, isoCode)
            .then(futureAnchor(), [=](const Result &normalised) { done(normalised); })
            .onFailed(futureAnchor(), [=] { done(Result()); });
    });
    return promise->future();
}
