#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/resources/app_text_styles.h"
#include "ui/widgets/phone_number_selector/models/country_model.h"
#include "ui/widgets/phone_number_selector/utils/phone_number.h"
#include "ui/widgets/phone_number_selector/utils/selector_config.h"
#include "ui/widgets/text_input_formatter.h"

#include <QFuture>

class AppFormField;
class FormKey;
class QHBoxLayout;
class SelectorButton;
class TextEditingController;

// What the caller hands the phone field; handing it again (setOptions) is
// the caller's rebuild.
struct PhoneNumberFieldOptions
{
    SelectorConfig config;
    std::function<void(const PhoneNumber &)> onNumberChanged; // after each check, before onNumberValidated
    std::function<void(bool)> onNumberValidated;
    std::function<void(const QString &)> onSubmitted;
    std::function<std::optional<QString>(const QString &)> validator;
    TextEditingController *controller = nullptr; // required, owned by the caller
    PhoneNumber initialNumber;                   // its ISO code picks the first country
    std::optional<TextStyle> textStyle;          // default: bold 14 in the theme's dark primary colour
    QStringList allowedCountries;                // empty: every country of the table
    FormKey *formKey = nullptr;
};

// A phone number input: a country selector, then a text field that takes at
// most 15 digits. Every edit, change of country and initial number is
// checked through the phone-number library and reported to the caller with
// the chosen country.
class PhoneNumberField : public BuildableWidget
{
    Q_OBJECT
public:
    explicit PhoneNumberField(PhoneNumberFieldOptions options, QWidget *parent = nullptr);

    // The caller's rebuild with new options: the country list is rebuilt, the
    // choice kept unless a new initial number of another country arrives.
    void setOptions(PhoneNumberFieldOptions options);

    const QList<Country> &countries() const { return _countries; }
    const std::optional<Country> &selectedCountry() const { return _selectedCountry; }
    SelectorButton *selector() const { return _selector; }
    AppFormField *textField() const { return _field; }

    // Chooses a country, as the selector does, and checks the digits again.
    void onCountryChanged(const Country &country);

    // The normalised number when the text is a valid number of the region.
    static QFuture<std::optional<QString>> getParsedPhoneNumber(const QString &text, const QString &isoCode);

    // Keeps the first 15 characters, then only the digits (digits of other
    // scripts become 0-9).
    // iso: the chosen country's alpha-2 code.
    static TextInputFormatters phoneFormatters(std::function<QString()> iso);

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void loadCountries(std::optional<Country> previouslySelectedCountry = std::nullopt);
    void initialiseWidget();
    void phoneNumberControllerListener();
    void rebuildSelector();
    void showText(const QString &text);

    PhoneNumberFieldOptions _options;
    QPointer<TextEditingController> _controller; // taken once, never replaced
    QList<Country> _countries;
    std::optional<Country> _selectedCountry;
    QHBoxLayout *_row;
    QPointer<SelectorButton> _selector;
    AppFormField *_field = nullptr;
    bool _settingText = false;
};
