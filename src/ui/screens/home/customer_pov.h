#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/model/customer_pov_model.h"

class CustomerTotals;
class ImagesSlider;
class ScreenInit;
class SelectedProductsList;

// The customer display: the second process's whole window. The store's
// slides play on one half; the cart's lines (name, price, count, total) and
// the till's totals, as the main window last sent them, are on the other.
// It is drawn in the dark theme, in the platform's language (Arabic right to
// left, else English).
class CustomerPOV : public QWidget
{
    Q_OBJECT
public:
    // In the customer-display process it starts listening to the main window.
    explicit CustomerPOV(QWidget *parent = nullptr);

    // The language for a platform locale name: its first two letters when
    // they are a supported language, English otherwise.
    static QString languageFor(const QString &localeName);
    const QString &language() const { return _language; }

    // Reads one message text and shows it. A text that cannot be read throws
    // DataFormatError and leaves the screen as it was.
    void showMessage(const QString &jsonText);
    void setModel(CustomerPOVModel model);
    const std::optional<CustomerPOVModel> &model() const { return _model; }

    // What is shown, for checks: one text per cart line
    // ("name | price | count | total") and a total by its label key
    // ("subTotal", "discount", "count", "tax", "total").
    QStringList lineTexts() const;
    QString totalText(const QString &labelKey) const;
    ImagesSlider *slider() const { return _slider; }
    SelectedProductsList *lines() const { return _lines; }
    CustomerTotals *totals() const { return _totals; }

private:
    QWidget *buildContent(QWidget *parent);
    void redraw();

    QString _language;
    std::optional<CustomerPOVModel> _model;
    ScreenInit *_screen = nullptr;
    ImagesSlider *_slider = nullptr;
    SelectedProductsList *_lines = nullptr;
    CustomerTotals *_totals = nullptr;
};
