#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/model/customer_pov_model.h"

class AppText;
class ImagesSlider;
class QVBoxLayout;
class ScreenInit;

// The customer display: the second process's whole window. The store's
// slides play on the left; the cart's lines and totals, as the main window
// last sent them, are on the right. It is drawn in the dark theme, in the
// platform's language (Arabic or English).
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

    // What is shown, for checks: one text per cart line ("name  x count")
    // and the totals by label.
    QStringList lineTexts() const;
    QString totalText(const QString &label) const;
    ImagesSlider *slider() const { return _slider; }

    // The labels of the totals, in order (locale keys shown as written
    // when there is no entry).
    static const QStringList &totalLabels();

private:
    QWidget *buildContent(QWidget *parent);
    void redraw();
    QString lineName(const Product &product) const;

    QString _language;
    std::optional<CustomerPOVModel> _model;
    ScreenInit *_screen = nullptr;
    ImagesSlider *_slider = nullptr;
    QWidget *_lines = nullptr;
    QVBoxLayout *_linesLayout = nullptr;
    QList<AppText *> _totalValues;
};
