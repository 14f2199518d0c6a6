/*
 * Loads what the pay dialog needs before a sale and hands it to the holder. init leads through
 * loadInitData to either the stored copy or fetchInitData, whose good reply applyServerInit writes
 * before the load's future finishes; applyStartupData then sees to the pictures, the charities and
 * prepareCheckout. Replies are handled on the future anchor and bound to the pay holder's life. A
 * failed load is announced as a state and its future still finishes normally, so the set-up steps
 * after it run in that case too.
 */
#include "core/cubit/home/invoice/pay_startup.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/pay_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QWidget>

#include "core/model/customer_pov_model.h"
#include "core/network/api_service.h"
#include "core/network/api_exception.h"
#include "core/helpers/failure_message.h"
#include "core/network/my_connectivity.h"
#include "core/repository/local_store.h"
#include "core/repository/charities_repo.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_numbering.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "core/repository/user_repository.h"
#include "base/log.h"
#include "core/utils/multi_window_service.h"
#include "base/future_anchor.h"

QFuture<void> PayStartup::getInitData()
{
    return fetchInitData(std::nullopt);
}

// Without a fallback a failure reaches the cashier. With one, a failure other than an ended
// session ends as a success served from the stored copy.
QFuture<void> PayStartup::fetchInitData(std::optional<Init> fallback)
{
    _host.announce(QStringLiteral("GetInitLoading"));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Ends the load on each path of the reply. The state is announced before the promise finishes,
    // so listeners have seen it by the time a waiting caller goes on.
    auto finish = [this, promise](const std::optional<QString> &failure) {
        if (failure) {
            // The cashier is told; the start-up data held before stays.
            _errorMessage = *failure;
            _host.announceError(*failure);
            // An ended session is announced but gets no retry dialog. The button may be pressed
            // after the holder has closed, hence the weak pointer.
            if (*failure != FailureMessage::key(FailureMessage::Kind::SessionEnded) && _host.feedback())
                _host.feedback()->retryDialog(nullptr, *failure, [alive = QPointer<PayCubit>(&_pay)] {
                    if (alive)
                        alive->getInitData();
                });
            _host.announce(QStringLiteral("GetInitFailed"));
        } else {
            _host.announce(QStringLiteral("GetInitSuccess"));
        }
        promise->finish();
    };

    // The holder may close before the reply: its future is then cancelled.
    InitDataRepository(_session).getInit().then(futureAnchor(), whileAlive(&_pay, [this, finish,
                                               fallback = std::move(fallback)](QFuture<ApiReply> reply) {
        std::optional<QString> logoAddress;
        try {
            // result() rethrows a failed request, so a network error, a reply that cannot be read
            // and a failed store write all land in the one catch below.
            const Init init = InitDataRepository::readReply(reply.result());
            applyServerInit(init);
            if (init.store)
                logoAddress = init.store->logoBlack;
        } catch (...) {
            const FailureMessage::Failure failure = FailureMessage::classify(std::current_exception());
            if (fallback && failure.kind != FailureMessage::Kind::SessionEnded) {
                // The back office cannot serve it now: the cashier's stored
                // copy does; the numbers given out on this machine still hold.
                qCWarning(lcNetwork) << "start-up data not loaded; the stored copy serves:" << failure.technical;
                _host.takeStartupData(std::move(fallback));
                finish(std::nullopt);
                return;
            }
            finish(FailureMessage::of(std::current_exception(), "loading the start-up data"));
            return;
        }
        // A logo that cannot be fetched keeps the earlier one; it does not
        // undo the start-up data.
        UserRepository(_session.store()).saveUserLogo(logoAddress, _session.api().trust(), &_pay).then(futureAnchor(), whileAlive(&_pay, [finish](QFuture<void> logo) {
            try {
                // Rethrows what went wrong with the logo. finish stands after the catch, so the
                // load succeeds with or without a new picture.
                logo.waitForFinished();
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "start-up data loaded without a new logo:" << e.what();
            }
            finish(std::nullopt);
        }));
    }));
    return promise->future();
}

// With `same` false the cache is not even read. A copy that cannot be read counts as no copy,
// which sends loadInitData to the back office.
std::optional<Init> PayStartup::cachedInitData(bool same) const
{
    if (!same)
        return std::nullopt;
    try {
        return InitDataRepository(_session).getCachedInit(PaySupport::signedInUserId(_session));
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "cached start-up data unusable, loading it again:" << e.what();
    }
    return std::nullopt;
}

// Offline with a copy: the copy is taken at once and no request is made. Online with a copy: the
// request goes first and the copy is its fallback. Without a copy the request is made even
// offline, so that its failure is announced in the usual way.
QFuture<void> PayStartup::loadInitData(bool same)
{
    std::optional<Init> cached = cachedInitData(same);
    // Reachable or not is the back office's to say: while the machine has a
    // network the fresh data is asked for first, the stored copy serves only
    // when it cannot be had.
    if (cached && !connectivity().isOnline()) {
        _host.takeStartupData(std::move(cached));
        _host.announce(QStringLiteral("GetInitSuccess"));
        return QtFuture::makeReadyFuture();
    }
    return fetchInitData(std::move(cached));
}

// Throws StorageError when the number or the settings cannot be stored; fetchInitData's catch then
// falls back to the stored copy or reports the failure.
void PayStartup::applyServerInit(const Init &init)
{
    // Everything was read before anything is written: a refused reply
    // leaves the held record and the cache as they were.
    InitDataRepository(_session).saveInit(init, PaySupport::signedInUserId(_session));
    _host.takeStartupData(init);
    if (init.lastInvoiceNo)
        storeInvoiceNumber(*init.lastInvoiceNo);
    LocalStore &store = _session.store();
    // The second write is tried only if the first succeeded. A reply without a print count is
    // stored as 1.
    if (!store.saveData(PayCubit::invoiceSettingsKey, init.invoiceConfig.switchesText())
        || !store.saveData(PayCubit::printCountKey, QVariant::fromValue<qint64>(init.invoiceConfig.printTimes.value_or(1))))
        throw StorageError("the invoice settings could not be stored");
}

void PayStartup::storeInvoiceNumber(const QString &serverNumber)
{
    LocalStore &store = _session.store();
    const QVariant stored = store.getData(PayCubit::invoiceNumberKey);
    const std::optional<QString> local = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
    const QString kept = InvoiceNumbering::reconcile(local, serverNumber, PaySupport::offlineQueueHasSales(_session.store()));
    // With no number stored yet, `local` is empty and unequal to any text, so the first number is
    // written; an unchanged one costs no write.
    if (kept != local && !store.saveData(PayCubit::invoiceNumberKey, kept))
        throw StorageError(InvoiceRepository::invoiceNumberNotStored.toStdString());
}

// Reads the holder's data, so it has to run after takeStartupData. A failed write is only logged,
// since paying does not depend on the pictures.
void PayStartup::storeSlider()
{
    // Without pictures nothing is stored (the store refuses an empty value):
    // the display keeps showing its empty-cart picture.
    const std::optional<Init> &init = _pay.initData();
    if (!init || !init->sliderImages)
        return;
    if (!_session.store().saveData(StorageKeys::slider, QString::fromStdString(init->sliderImages->toJson().dump())))
        qCWarning(lcStore) << "the slide pictures could not be stored";
}

QFuture<void> PayStartup::init(const QWidget *context, bool loadInitData, bool same)
{
    if (!loadInitData) {
        _host.prepareCheckout();
        return QtFuture::makeReadyFuture();
    }
    // The page does not end the call: the load below still runs and reports its own failure.
    if (!connectivity().isOnline() && !cachedInitData(same) && _host.feedback())
        _host.feedback()->showNetworkError(context);
    // `this->` is needed because the parameter hides the method of the same name. unwrap makes the
    // returned future last until the charities are in, not just until the load is done.
    return this->loadInitData(same)
        .then(futureAnchor(), whileAlive(&_pay, [this, same] { return applyStartupData(same); }))
        .unwrap();
}

QFuture<void> PayStartup::applyStartupData(bool storedCharities)
{
    storeSlider();
    // The display opens on the store's pictures with an empty cart.
    QTimer::singleShot(0, &_pay, [session = &_session] {
        CustomerPOVModel opening;
        const QVariant stored = session->store().getData(StorageKeys::slider);
        if (stored.isValid()) {
            try {
                opening.sliderImages = Slider::fromJson(JsonRead::parseText(stored.toString(), "\"slider\""));
            } catch (const std::exception &e) {
                qCWarning(lcStore) << "stored slide pictures cannot be read:" << e.what();
            }
        }
        MultiWindowService::emitModel(opening);
    });
    std::optional<QList<Charity>> cachedCharities;
    if (storedCharities) {
        try {
            cachedCharities = CharitiesRepo::getCachedCharities(_session.store());
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "cached charities unusable:" << e.what();
        }
    }
    // Whoever waits for the set-up waits for the charities it asked for too.
    QFuture<void> charities = QtFuture::makeReadyFuture();
    // A stored list spares the request. Offline without one, nothing is asked for and the list
    // held so far stays.
    if (cachedCharities)
        _charities = cachedCharities;
    else if (connectivity().isOnline())
        charities = getCharities();
    // Does not wait for the charities: the rows are set up at once, and a list that comes later is
    // told by "GotCharities".
    _host.prepareCheckout();
    return charities;
}

// A failure leaves an empty list, not an unset one, and is announced like a success. The returned
// future then finishes normally, so missing charities do not fail init.
QFuture<void> PayStartup::getCharities()
{
    return CharitiesRepo::getCharities(_session, &_pay)
        .then(futureAnchor(), whileAlive(&_pay, [this](const QList<Charity> &list) {
                  _charities = list;
                  _host.announce(QStringLiteral("GotCharities"));
              }))
        .onFailed(futureAnchor(), whileAlive(&_pay, [this] {
            qCWarning(lcNetwork) << "the charities could not be loaded:" << errorText(std::current_exception());
            _charities = QList<Charity>{};
            _host.announce(QStringLiteral("GotCharities"));
        }));
}

