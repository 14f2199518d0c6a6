#pragma once

#include <QString>
#include <optional>

// Asset paths of the program's pictures. Some depend on the current language
// and theme: a dark picture is drawn on the light theme and a light picture
// on the dark theme.
class AppImages
{
public:
    static const QString add; // "assets/icons/add.svg"
    static const QString pay; // "assets/images/pay.png"

    // The animated logo in Arabic (".gif"), the still one otherwise (".png").
    static QString splashAnimated();
    // The partner logo for the current theme and language.
    static QString mornelLogo();
    // The body model of a customer: gender "1" is male, anything else female.
    static QString model(const QString &gender, std::optional<bool> dark = std::nullopt);
    // A garment-part picture.
    static QString clothPart(int part, int choice, std::optional<bool> dark = std::nullopt);
    // A sign-in slide, index from 0 (file names start at 1).
    static QString slider(int index);
    // A payment method's picture, given the method's enumerator name ("cash", "visa", ...).
    static QString paymentMethod(const QString &methodName);
};
