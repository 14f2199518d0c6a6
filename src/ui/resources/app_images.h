#pragma once

#include <QString>

// Asset paths of the program's pictures. Some depend on the language and the
// theme, which the caller gives: a dark picture is drawn on the light theme
// and a light picture on the dark theme.
class AppImages
{
public:
    static const QString add; // "assets/icons/add.svg"
    static const QString pay; // "assets/images/pay.png"

    // The animated logo in Arabic (".gif"), the still one otherwise (".png").
    static QString splashAnimated(const QString &language);
    // The partner logo for the theme and language.
    static QString mornelLogo(const QString &language, bool lightTheme);
    // The body model of a customer: gender "1" is male, anything else female.
    static QString model(const QString &gender, bool dark);
    // A garment-part picture.
    static QString clothPart(int part, int choice, bool dark);
    // A sign-in slide, index from 0 (file names start at 1); no language: English.
    static QString slider(int index, const QString &language);
    // A payment method's picture, given the method's enumerator name ("cash", "visa", ...).
    static QString paymentMethod(const QString &methodName, const QString &language);
};
