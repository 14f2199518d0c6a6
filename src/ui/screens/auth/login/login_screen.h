#pragma once

#include <QWidget>

// Placeholder of the sign-in screen (route "/LoginScreen"): the greeting and
// the language switch. The real sign-in form replaces it.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);
};
