#pragma once

#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/widgets/phone_number_selector/models/country_model.h"

class QLabel;
class AppText;

// A country's flag: the shipped image under the asset folder when there is
// one, else the flag emoji made from the alpha-2 code. Nothing without a
// country. Never fetched from the network.
class CountryFlag : public BuildableWidget
{
    Q_OBJECT
public:
    explicit CountryFlag(std::optional<Country> country, QWidget *parent = nullptr);

    // The two regional-indicator letters of an alpha-2 code ("SA" -> 🇸🇦).
    static QString emojiFor(const QString &alpha2Code);

protected:
    void build() override;

private:
    std::optional<Country> _country;
    QLabel *_label;
};

// One country as its flag, optionally followed by its dial code.
class Item : public BuildableWidget
{
    Q_OBJECT
public:
    Item(std::optional<Country> country, double leadingGap, bool flagOnly, QWidget *parent = nullptr);

    // The dial code shown, or the empty text.
    QString dialCodeText() const;
    bool flagOnly() const { return _flagOnly; }

private:
    std::optional<Country> _country;
    bool _flagOnly;
};
