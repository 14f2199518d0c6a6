#include "core/repository/customers_repository.h"

#include "core/session/session.h"
#include <QCoreApplication>
#include <QPromise>
#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <limits>

#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/repository/local_store.h"
#include "core/repository/join_error_messages.h"
#include "core/repository/json_cache.h"
#include "core/model/safe_json.h"
#include "core/repository/refused_records.h"
#include "base/future_anchor.h"
#include "base/log.h"

using namespace JsonRead;

namespace {

QString customersPath() { return QStringLiteral("/app/customers"); }

using RefusedRecords::isStatusOne;
using RefusedRecords::refusesRecord;
using RefusedRecords::Upload;

// Whether the customer the back office holds under the body's phone is the
// one kept here (a repeat of a post whose reply was lost, or made by a
// synchronised sale), not another person's.
bool sameCustomer(const Json &held, const CustomerDTO &body)
{
    if (!held.is_object())
        return false;
    const auto field = [&held](const char *key) {
        const auto it = held.find(key);
        return it != held.end() && it->is_string() ? toQString(*it).trimmed() : QString();
    };
    if (field("phone") != body.phone.trimmed())
        return false;
    const QString ar = body.arName.trimmed();
    const QString en = body.enName.trimmed();
    return (!ar.isEmpty() && field("ar_name") == ar) || (!en.isEmpty() && field("en_name") == en);
}

// Asks the back office who holds the phone: Done when it is this customer,
// Refused when it is nobody or another, Stop when the answer proves nothing
// (not a 200 JSON object: a portal's page, a server error).
QFuture<Upload> checkTaken(ApiClient &api, const CustomerDTO &body)
{
    return api.post(QStringLiteral("/api/check-customer"),
                    Json{{"phone", body.phone.trimmed().toStdString()}})
        .then([body](const ApiReply &reply) {
            if (reply.status != 200 || !reply.body->is_object())
                return Upload::Stop;
            const auto customer = reply.body->find("customer");
            return isStatusOne(reply.body) && customer != reply.body->end() && sameCustomer(*customer, body)
                       ? Upload::Done
                       : Upload::Refused;
        });
}

// Posts one kept customer. Only a 2xx with a JSON object uploads it; a
// refusal (kept in `refusal`) is looked up by phone, since "already taken"
// may be this very customer; anything else stops the upload with the rest kept.
QFuture<Upload> uploadOne(ApiClient &api, const CustomerDTO &body, std::shared_ptr<ApiReply> refusal)
{
    return api.post(customersPath(), body.toJson())
        .then([api = &api, body, refusal](const ApiReply &reply) {
            if (reply.status >= 200 && reply.status < 300 && reply.body->is_object())
                return QtFuture::makeReadyFuture(Upload::Done);
            if (!refusesRecord(reply)) {
                qCWarning(lcNetwork) << "a customer added offline got" << reply.status << "and stays kept";
                return QtFuture::makeReadyFuture(Upload::Stop);
            }
            *refusal = reply;
            if (!body.phone.trimmed().isEmpty())
                return checkTaken(*api, body);
            return QtFuture::makeReadyFuture(Upload::Refused);
        })
        .unwrap();
}

// The stored text of a customer list (built on a worker).
QString storedText(const QList<Customer> &customers)
{
    return QString::fromStdString(Customers::toJson(customers).dump());
}

// Writes a list prepared off the UI thread, unless a later one is on disk
// (the session's order of customer-list writes).
bool writeStored(Session &session, quint64 ticket, const QString &text)
{
    WriteOrder &order = session.runs().customerList;
    if (ticket < order.written)
        return true; // a later list is on disk already
    try {
        if (!session.store().saveData(CustomersRepository::customersKey, text))
            return false;
        order.written = ticket;
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the customers could not be stored:" << e.what();
        return false;
    }
}

// What a worker read, or why it could not: handed back as it is, so the
// failure reaches the caller with its own kind (the thread pool would wrap it).
struct ReadList
{
    std::optional<QList<Customer>> customers;
    QString text;
    std::exception_ptr error;

    const ReadList &orThrow() const
    {
        if (error)
            std::rethrow_exception(error);
        return *this;
    }
};

} // namespace

CustomersRepository::CustomersRepository(Session &session) : _session(&session), _state(std::make_shared<State>()) {}

QList<CustomerDTO> CustomersRepository::pendingCustomers() const
{
    QList<CustomerDTO> pending;
    const std::optional<Json> stored = JsonCache::read(_session->store(), pendingKey);
    if (!stored)
        return pending;
    requireArray(*stored, "the customers kept offline");
    for (const Json &e : *stored)
        pending.append(CustomerDTO::fromJson(e));
    return pending;
}

bool CustomersRepository::storePending(const QList<CustomerDTO> &pending) const
{
    try {
        if (pending.isEmpty())
            return _session->store().removeData(pendingKey);
        Json list = Json::array();
        for (const CustomerDTO &d : pending)
            list.push_back(d.toJson());
        return JsonCache::write(_session->store(), pendingKey, list);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the customers kept offline could not be stored:" << e.what();
        return false;
    }
}

QFuture<QStringList> CustomersRepository::uploadPending() const
{
    QList<CustomerDTO> pending;
    try {
        pending = pendingCustomers();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the customers kept offline cannot be read:" << e.what();
    }
    if (pending.isEmpty())
        return QtFuture::makeReadyFuture(QStringList());
    // One upload at a time for the session, whichever repository starts it;
    // let go with the last step, also when the chain stops with its session.
    const std::shared_ptr<OneAtATime::Turn> uploading = _session->runs().customersUpload.take();
    if (!uploading)
        return QtFuture::makeReadyFuture(QStringList());
    qCInfo(lcNetwork) << "uploading" << pending.size() << "customers added offline";

    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    const CustomersRepository self = *this;
    auto refusals = std::make_shared<QStringList>();
    const auto finish = [promise, refusals, uploading] {
        uploading->end();
        promise->addResult(*refusals);
        promise->finish();
    };
    // Drops one uploaded body from the stored list (re-read: more may have been added meanwhile).
    const auto uploaded = [self](const CustomerDTO &done) {
        QList<CustomerDTO> now = self.pendingCustomers();
        const std::string key = done.toJson().dump();
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (now[i].toJson().dump() == key) {
                now.removeAt(i);
                break;
            }
        }
        self.storePending(now);
    };
    // The chain holds itself only through the pending continuation, so it is
    // freed once the last step has run.
    auto step = std::make_shared<std::function<void(qsizetype)>>();
    *step = [session = _session, pending, weakStep = std::weak_ptr(step), finish, uploaded, refusals](qsizetype i) {
        if (i >= pending.size()) {
            finish();
            return;
        }
        const CustomerDTO body = pending[i];
        auto refusal = std::make_shared<ApiReply>();
        uploadOne(session->api(), body, refusal).then(whileAlive(session->context(), [session, next = weakStep.lock(), i, body, uploaded, refusal, refusals](QFuture<Upload> done) {
            try {
                switch (done.result()) {
                case Upload::Done:
                    uploaded(body);
                    break;
                case Upload::Refused: {
                    // It can never go as it is: the cashier is told why, and it
                    // is kept with that reason among the refused customers.
                    qCWarning(lcNetwork) << "a customer added offline was refused:" << refusal->status;
                    const QString reason = refusalNotice(*refusal).value_or(QStringLiteral("thereWasAnError"));
                    refusals->append(reason);
                    const std::string key = body.toJson().dump();
                    RefusedRecords::setAside(
                        session->store(), pendingKey, refusedKey, "customer",
                        [&key](const Json &kept) { return CustomerDTO::fromJson(kept).toJson().dump() == key; },
                        refusal->status, reason, session->clock().now());
                    break;
                }
                case Upload::Stop:
                    return (*next)(std::numeric_limits<qsizetype>::max());
                }
                (*next)(i + 1);
            } catch (...) {
                // Offline again: the rest stays kept for the next load.
                qCWarning(lcNetwork) << "uploading customers added offline stopped:"
                                     << errorText(std::current_exception());
                (*next)(std::numeric_limits<qsizetype>::max());
            }
        }));
    };
    (*step)(0);
    return promise->future();
}

void CustomersRepository::refreshInBackground() const
{
    // Started without waiting; its errors reach no caller. A reload cut off
    // (the client closed under it) ends quietly: without this step the
    // failure step would read a result that a cancelled reload never has.
    getCustomers().onCanceled([] { return CustomersReply{}; }).onFailed([] {
        qCWarning(lcNetwork) << "reloading the customers failed:" << errorText(std::current_exception());
        return CustomersReply{};
    });
}

QFuture<CustomersReply> CustomersRepository::getCustomers() const
{
    const CustomersRepository self = *this;
    auto refusals = std::make_shared<QStringList>();
    return uploadPending()
        .then([api = &_session->api(), refusals](const QStringList &refused) {
            *refusals = refused;
            return api->get(customersPath());
        })
        .unwrap()
        .then([self, refusals](const ApiReply &reply) {
            if (reply.status != 200)
                return QtFuture::makeReadyFuture(CustomersReply{reply, std::nullopt, *refusals});
            return self.readReply(reply).then([reply, refusals](const QList<Customer> &customers) {
                return CustomersReply{reply, customers, *refusals};
            });
        })
        .unwrap();
}

QFuture<QList<Customer>> CustomersRepository::readReply(const ApiReply &reply) const
{
    // Customers kept offline and not yet uploaded stay in the list (read
    // here: the store belongs to this thread).
    QList<CustomerDTO> pending;
    try {
        pending = pendingCustomers();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the customers kept offline cannot be read:" << e.what();
    }
    const quint64 ticket = _session->runs().customerList.ask();
    const CustomersRepository self = *this;
    // The worker may end after the window is gone (a sign-out, the program
    // closing): its continuations hang on the anchor, never on the application.
    return runOffUiThread([body = reply.body, pending] {
               ReadList read;
               try {
                   QList<Customer> customers = Customers::fromJson(body);
                   for (const CustomerDTO &kept : pending)
                       customers.append(kept.toModel());
                   read.text = storedText(customers);
                   read.customers = std::move(customers);
               } catch (...) {
                   read.error = std::current_exception();
               }
               return read;
           })
        .then(futureAnchor(), whileAlive(_session->context(), [self, ticket](const ReadList &done) {
            const QList<Customer> &customers = *done.orThrow().customers;
            if (ticket > self._session->runs().customerList.written) // else a later list (a customer added meanwhile) stays held
                self._state->customers = customers;
            if (!writeStored(*self._session, ticket, done.text))
                qCWarning(lcStore) << "the loaded customers could not be cached";
            qCDebug(lcStore) << "----------customers were saved----------" << customers.size();
            return customers;
        }));
}

QFuture<bool> CustomersRepository::storeCustomers(const QList<Customer> &customers) const
{
    _state->customers = customers;
    const quint64 ticket = _session->runs().customerList.ask();
    // Failures are caught inside each step rather than by a failure handler:
    // a step still queued when the program closes is dropped, and Qt 6.4 then
    // runs a failure handler on a future that holds no result.
    return runOffUiThread([customers]() -> std::optional<QString> {
               try {
                   return storedText(customers);
               } catch (...) {
                   qCWarning(lcStore) << "the customers could not be stored:" << errorText(std::current_exception());
                   return std::nullopt;
               }
           })
        .then(futureAnchor(), whileAlive(_session->context(), [session = _session, ticket](const std::optional<QString> &text) {
            try {
                return text && writeStored(*session, ticket, *text);
            } catch (...) {
                qCWarning(lcStore) << "the customers could not be stored:" << errorText(std::current_exception());
                return false;
            }
        }));
}

void CustomersRepository::deductPoints(qint64 customerId, double spent) const
{
    if (!(spent > 0))
        return;
    const CustomersRepository self = *this;
    // In turn: two sales close together must not both read the list before
    // either stored it. The turn ends when the last step holding it lets it
    // go, however the deduction ended (stored, failed, or dropped with a
    // closed session).
    _session->runs().pointDeductions.run([self, customerId, spent](std::shared_ptr<void> turn) {
        self.readCachedCustomers().then(futureAnchor(), [self, customerId, spent, turn](QFuture<std::optional<QList<Customer>>> read) {
            try {
                read.waitForFinished();
            } catch (const std::exception &e) {
                qCWarning(lcStore) << "the customer's points were not deducted:" << e.what();
                return;
            }
            if (read.resultCount() == 0 || !read.result())
                return;
            QList<Customer> customers = *read.result();
            for (Customer &c : customers) {
                if (c.id != customerId)
                    continue;
                c.points = JsonNumber(std::max(0.0, c.points.value() - spent));
                self.storeCustomers(customers).then(futureAnchor(), [turn](QFuture<bool> stored) {
                    try {
                        if (stored.resultCount() > 0 && stored.result())
                            return;
                    } catch (const std::exception &) {
                    }
                    qCWarning(lcStore) << "the customer's points could not be stored";
                });
                return;
            }
        });
    });
}

QFuture<std::optional<QList<Customer>>> CustomersRepository::readCachedCustomers() const
{
    const QVariant stored = _session->store().getData(customersKey); // shares the text
    const CustomersRepository self = *this;
    return runOffUiThread([stored] {
               ReadList read;
               try {
                   if (!stored.isValid())
                       return read;
                   if (stored.typeId() != QMetaType::QString)
                       throw DataFormatError("data format error: the stored \"customers\" is not a text");
                   const Json list = SafeJson::parse(stored.toString());
                   if (list.is_discarded())
                       throw DataFormatError("data format error: the stored \"customers\" is not valid JSON");
                   requireArray(list, "the stored customers");
                   if (!list.empty())
                       read.customers = Customers::fromJson(list);
               } catch (...) {
                   read.error = std::current_exception();
               }
               return read;
           })
        .then(futureAnchor(), whileAlive(_session->context(), [self](const ReadList &done) {
            const std::optional<QList<Customer>> &customers = done.orThrow().customers;
            self._state->customers = customers;
            qCDebug(lcStore) << "----------customers got----------" << (customers ? customers->size() : 0);
            return customers;
        }));
}

bool CustomersRepository::saveCustomers(const QList<Customer> &customers) const
{
    _session->runs().customerList.writtenNow();
    _state->customers = customers;
    try {
        const bool stored = JsonCache::write(_session->store(), customersKey, Customers::toJson(customers));
        qCDebug(lcStore) << "----------customers were saved----------" << customers.size();
        return stored;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the customers could not be stored:" << e.what();
        return false;
    }
}

std::optional<QList<Customer>> CustomersRepository::getCachedCustomers() const
{
    const Json stored = JsonCache::read(_session->store(), customersKey).value_or(Json::array());
    requireArray(stored, "the stored customers");
    std::optional<QList<Customer>> customers;
    if (!stored.empty())
        customers = Customers::fromJson(stored);
    _state->customers = customers;
    qCDebug(lcStore) << "----------customers got----------" << (customers ? customers->size() : 0);
    return customers;
}

QFuture<ApiReply> CustomersRepository::addCustomer(const CustomerDTO &customer) const
{
    const CustomersRepository self = *this;
    return _session->api().post(customersPath(), customer.toJson()).then([self](const ApiReply &reply) {
        qCDebug(lcNetwork) << "add customer:" << reply.status;
        if (reply.status == 200)
            self.refreshInBackground();
        return reply;
    });
}

QFuture<ApiReply> CustomersRepository::update(const CustomerDTO &customer, qint64 id) const
{
    const CustomersRepository self = *this;
    return _session->api().put(ApiPaths::updateCustomer(id), customer.toJson()).then([self](const ApiReply &reply) {
        qCDebug(lcNetwork) << "update customer:" << reply.status;
        if (reply.status == 200)
            self.refreshInBackground();
        return reply;
    });
}

QFuture<std::optional<Customer>> CustomersRepository::isRegistered(const QString &phone) const
{
    return _session->api().post(QStringLiteral("/api/check-customer"), Json{{"phone", phone.toStdString()}})
        .then([](const ApiReply &reply) -> std::optional<Customer> {
            if (reply.status != 200 || !isStatusOne(reply.body))
                return std::nullopt;
            const Json *customer = optObject(reply.body, "customer");
            if (!customer)
                return std::nullopt;
            return Customer::fromJson(*customer);
        });
}

QFuture<AddNoteResult> CustomersRepository::addNote(qint64 customerId, const QString &note) const
{
    const CustomersRepository self = *this;
    const Json body{{"customer_id", customerId}, {"note", note.toStdString()}};
    return _session->api().post(QStringLiteral("/api/customers-notes-admin"), body)
        .then([self](QFuture<ApiReply> done) {
            AddNoteResult result;
            try {
                const ApiReply reply = done.result();
                if (const auto notice = refusalNotice(reply)) {
                    result.notice = notice;
                } else if (reply.status == 200) {
                    result.added = true;
                    self.refreshInBackground();
                }
            } catch (...) {
                qCWarning(lcNetwork) << "adding a customer note failed:" << errorText(std::current_exception());
            }
            return result;
        });
}

QList<RefusedRecord> CustomersRepository::refusedCustomers() const
{
    return RefusedRecords::read(_session->store(), refusedKey, "customer", "phone");
}

bool CustomersRepository::discardRefusedCustomer(const Json &entry) const
{
    return RefusedRecords::discard(_session->store(), refusedKey, entry);
}

bool CustomersRepository::addOfflineCustomer(const Customer &customer) const
{
    try {
        QList<Customer> customers;
        if (_state->customers)
            customers = *_state->customers;
        else if (const auto cached = getCachedCustomers())
            customers = *cached;
        const QList<CustomerDTO> before = pendingCustomers();

        // Kept for upload first: a customer only in the cache would vanish at the next load.
        QList<CustomerDTO> pending = before;
        pending.append(CustomerDTO::fromModel(customer));
        if (!storePending(pending))
            return false;
        customers.append(customer);
        _session->runs().customerList.writtenNow();
        bool cached = false;
        try {
            cached = JsonCache::write(_session->store(), customersKey, Customers::toJson(customers));
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the customers could not be stored:" << e.what();
        }
        if (!cached) {
            storePending(before);
            return false;
        }
        _state->customers = customers;
        qCDebug(lcStore) << "customer kept offline;" << customers.size() << "customers cached";
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "a customer added offline could not be kept:" << e.what();
        return false;
    }
}
