#pragma once

#include <QException>
#include <QString>

// A phone-number operation that could not give an answer (a value it needs
// is absent, or the library could not read the number).
class PhoneNumberError : public QException
{
public:
    explicit PhoneNumberError(const QString &message) : _message(message.toUtf8()) {}

    const char *what() const noexcept override { return _message.constData(); }
    void raise() const override { throw *this; }
    PhoneNumberError *clone() const override { return new PhoneNumberError(*this); }

private:
    QByteArray _message;
};
