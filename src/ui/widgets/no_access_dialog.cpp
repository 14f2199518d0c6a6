/*
 * Opens a warning whose confirm button reloads the start-up data. The two possible reloaders are
 * found when the dialog opens and used only on the tap: the drawer's is preferred, and the pay one
 * is the fallback, whose failure is reported from here.
 */
#include "ui/widgets/no_access_dialog.h"
#include "base/future_anchor.h"

#include <QPointer>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "base/log.h"
#include "ui/helper/bloc_provider.h"
#include "ui/widgets/dialog/dialog_message.h"
#include "ui/widgets/dialog/app_dialogs.h"

DialogFrame *noAccessDialog(const QWidget *context)
{
    // The holders are looked up now: the dialog's own widgets lie outside
    // the home screen's providers.
    QPointer<DrawerCubit> drawer = context ? BlocProvider::of<DrawerCubit>(context) : nullptr;
    QPointer<PayCubit> pay = context ? BlocProvider::of<PayCubit>(context) : nullptr;
    // Guarded like the two holders above: the tap, and the end of the reload after it, come later,
    // when any of the three may have been destroyed.
    QPointer<const QWidget> caller(context);
    return AppDialogs::showWarningDialog(
        context, WarningDialogOptions{.body = new DialogMessage(QStringLiteral("no_access")),
                                      .confirmText = QStringLiteral("update_data"),
                                      .dismissible = true,
                                      .onOkTap =
                                          [drawer, pay, caller] {
                                              // What the app bar's "Update data" does, with its notices.
                                              if (drawer) {
                                                  // Returning here keeps the data from being loaded a
                                                  // second time through the pay holder.
                                                  drawer->updateDate();
                                                  return;
                                              }
                                              // With neither holder, for instance when `context`
                                              // was null, the tap only leaves a log entry.
                                              if (!pay) {
                                                  qCWarning(lcApp) << "no holder to reload the start-up data";
                                                  return;
                                              }
                                              // The end of the future does not tell success from
                                              // failure, so the holder's state is read once it
                                              // finishes. The step is tied to `pay` and is dropped
                                              // if that goes away during the reload.
                                              pay->getInitData().then(futureAnchor(), whileAlive(pay, [pay, caller] {
                                                  // A failed reload is told like any failure.
                                                  if (pay->state() == QLatin1String("GetInitFailed"))
                                                      AppDialogs::showErrorDialog(
                                                          caller.data(),
                                                          ErrorDialogOptions{.error = pay->errorMessage()});
                                              }));
                                          }});
}
