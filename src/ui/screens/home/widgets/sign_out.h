#pragma once

#include <QFuture>

class OfflineQueueCubit;
class QWidget;
class Session;

// Signs out once the cashier has confirmed, told first how many parked
// carts sign-out deletes and how many sales still wait for upload (those
// stay queued for the next sign-in of the store; counted by `queue`).
// Completes with whether the cashier signed out.
QFuture<bool> confirmSignOut(Session &session, OfflineQueueCubit &queue, QWidget *context);
