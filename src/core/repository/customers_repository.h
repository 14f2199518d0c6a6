#pragma once

#include <QFuture>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/dto/customer_dto.h"
#include "core/model/customer.h"
#include "core/network/api_reply.h"
#include "core/repository/refused_records.h"

// The customers reply: for status 200 the list read whole (with any
// customers still waiting to be uploaded appended at the end), and the back
// office's reasons for customers made offline that it refused on the way.
struct CustomersReply
{
    ApiReply reply;
    std::optional<QList<Customer>> customers;
    QStringList refusals;
};

// What adding a note gave: whether the back office took it, and the notice
// to show for a refusal (its field errors joined, one per line).
struct AddNoteResult
{
    bool added = false;
    std::optional<QString> notice;
};

class Session;

// Loads, caches (under "customers"), looks up, adds and updates the store's
// customers and adds notes to them.
//
// A customer added while offline is kept twice: at the end of the cached
// list, and as its request body under "offline_customers" until the back
// office has it. Every load first uploads those: only a 2xx with a JSON object
// counts, and a refusal counts as uploaded only when the back office holds
// this very customer under its phone (looked up with "/api/check-customer");
// otherwise nothing proves it is ours, and the body moves in one write to
// "refused_customers" with the back office's reason, which the load returns
// for the cashier; it stays there until a person drops it. A server error, a
// portal's page or no reply stops the upload with the rest kept. The ones
// still waiting are re-appended to the loaded list, so none vanishes from
// the cache.
class CustomersRepository
{
public:
    static inline const QString customersKey = QStringLiteral("customers");
    static inline const QString pendingKey = QStringLiteral("offline_customers");
    // Customers made offline that the back office refused, each as
    // {"message", "status", "refused_at", "customer": the kept body}.
    static inline const QString refusedKey = QStringLiteral("refused_customers");

    // Keeps what it stores in the session's store; refusals are stamped by its clock.
    explicit CustomersRepository(Session &session);

    // Uploads customers kept offline, then GETs "/app/customers". A 200 body
    // must be a list of readable customers, else the call fails with
    // DataFormatError and nothing is stored; a readable list is saved
    // before the call completes.
    //
    // A store's list can be tens of megabytes: it is read into customers and
    // written into the text to store on a worker (readReply, storeCustomers,
    // readCachedCustomers), and only the store's own write runs on the UI
    // thread, so the window keeps answering.
    QFuture<CustomersReply> getCustomers() const;
    // The customers of a 2xx reply's body (which must be a list of readable
    // customers, else DataFormatError), those kept offline appended, read
    // on a worker, then stored and held.
    QFuture<QList<Customer>> readReply(const ApiReply &reply) const;
    // Holds the list at once and stores it; gives whether it reached the
    // disk. Of lists stored one after the other, the last one asked for is
    // what stays, whichever is ready first.
    QFuture<bool> storeCustomers(const QList<Customer> &customers) const;
    // The same, written on the calling thread.
    bool saveCustomers(const QList<Customer> &customers) const;
    // A sale paid `spent` points of the customer's balance: the stored list
    // keeps what is left (never below 0). Deductions run one after the
    // other, each on the list the one before stored; a customer not stored
    // changes nothing.
    void deductPoints(qint64 customerId, double spent) const;
    // None when nothing or an empty list is stored; a stored value that
    // cannot be read throws DataFormatError.
    std::optional<QList<Customer>> getCachedCustomers() const;
    // The same, read on a worker; the list is held once read.
    QFuture<std::optional<QList<Customer>>> readCachedCustomers() const;

    // POST the body; on 200 the list is reloaded in the background.
    QFuture<ApiReply> addCustomer(const CustomerDTO &customer) const;
    // The update verb on "/api/customers/<id>"; on 200 the list is reloaded.
    QFuture<ApiReply> update(const CustomerDTO &customer, qint64 id) const;
    // The customer registered under the phone number, or none.
    QFuture<std::optional<Customer>> isRegistered(const QString &phone) const;
    // Never fails: request errors give false (and are logged).
    QFuture<AddNoteResult> addNote(qint64 customerId, const QString &note) const;

    // Keeps a customer made while offline (cache and upload list). True only
    // when both writes reached the disk; otherwise nothing is kept.
    bool addOfflineCustomer(const Customer &customer) const;
    // Bodies of customers kept offline and not yet on the back office.
    QList<CustomerDTO> pendingCustomers() const;
    // The refused customers, oldest first (their code is the phone). Throws
    // DataFormatError when the list cannot be read.
    QList<RefusedRecord> refusedCustomers() const;
    // A person's decision to drop a refused customer for good (the first
    // entry equal to `entry`); false when it is gone or the write failed.
    bool discardRefusedCustomer(const Json &entry) const;

    const std::optional<QList<Customer>> &customers() const { return _state->customers; }

private:
    struct State
    {
        std::optional<QList<Customer>> customers;
    };

    QFuture<QStringList> uploadPending() const;
    void refreshInBackground() const;
    bool storePending(const QList<CustomerDTO> &pending) const;

    Session *_session;
    std::shared_ptr<State> _state;
};
