#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/enums/options.h"
#include "core/model/sup_options.h"

// An option group of a product: a free-text note, a single choice or a
// multiple choice. On a cart line it holds what was chosen. Groups have no
// value equality; products compare them through Product::equalsByValue.
struct Extras
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Extras();
    Extras(const Extras &);
    Extras(Extras &&) noexcept;
    Extras &operator=(const Extras &);
    Extras &operator=(Extras &&) noexcept;
    ~Extras();

    std::optional<QString> arText;
    std::optional<QString> enText;
    std::optional<QString> id;
    std::optional<QString> inputType; // as the server wrote it, letter case kept
    std::optional<qint64> selected;
    QList<SupOptions> supOptions;
    std::optional<Options> options; // derived from inputType; none: shown empty, not priced

    static Extras fromJson(const Json &j);
    Json toJson() const;

    // A new group with copies of the given options, or of its own.
    Extras copyWith(const std::optional<QList<SupOptions>> &newOptions = std::nullopt) const;
};

// What the options held in these groups do to a unit price: a single or
// multiple choice's option adds its price ("+") or takes it off; notes and
// options without a price change nothing.
double optionsPriceEffect(const QList<Extras> &groups);
