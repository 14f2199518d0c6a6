#pragma once

#include <QFuture>

#include "core/cubit/cubit.h"
#include "core/network/api_reply.h"
#include "core/utils/form_key.h"
#include "core/utils/text_editing_controller.h"

class ApiClient;
class QWidget;

// The password change of the signed-in cashier: the three fields' texts and
// forms, their validation and the request. States: "ChangeLoading", then
// "ChangeFailed" or "ChangeSuccess"; a save that fails validation emits
// nothing. The old password is checked for length only and never sent.
// The change goes through the REST client it is given.
class ChangePassCubit : public Cubit
{
    Q_OBJECT
public:
    explicit ChangePassCubit(ApiClient &api, QObject *parent = nullptr);

    FormKey oldPasswordKey;
    FormKey newPasswordKey;
    FormKey confPasswordKey;
    TextEditingController *oldPasswordController() const { return _old; }
    TextEditingController *newPasswordController() const { return _new; }
    TextEditingController *confPasswordController() const { return _conf; }

    // Validates the three forms (every one, so each failing field shows its
    // error; a form not on screen fails) and, when all pass, sends the
    // change. Gives true when the back office accepted it.
    QFuture<bool> changePassword(QWidget *context);
    // Sends "password" and "password_confirmation" and tells the cashier the
    // outcome: the back office's message, else "changePasswordSucceed" or
    // "changePasswordFailed"; a failure of the call shows the error dialog.
    QFuture<bool> changePass(QWidget *context);

    // What a reply means: accepted (true) or refused, and the notice text.
    // Status 300 or more and a body "status" equal to the number 0 refuse;
    // so does a body that is not a JSON object, whatever its status (it is
    // no answer of the back office, e.g. a proxy's page).
    static std::pair<bool, QString> readReply(const ApiReply &reply);

private:
    ApiClient &_api;
    TextEditingController *_old;
    TextEditingController *_new;
    TextEditingController *_conf;
};
