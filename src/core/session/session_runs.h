#pragma once

#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

// Work that runs one at a time (an upload, a synchronisation, a shift
// request). A run takes the turn and its steps hold it; the run ends at
// Turn::end() or when the last step holding it goes, whichever is first,
// even after the owner is gone. An ended run never ends a later one.
class OneAtATime
{
public:
    class Turn
    {
    public:
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn() { end(); }
        void end()
        {
            if (const auto current = _current.lock(); current && *current == _number)
                *current = 0;
        }

    private:
        friend class OneAtATime;
        Turn(std::weak_ptr<quint64> current, quint64 number) : _current(std::move(current)), _number(number) {}
        std::weak_ptr<quint64> _current;
        quint64 _number;
    };

    // The turn while no run holds it, else null.
    std::shared_ptr<Turn> take()
    {
        if (*_current != 0)
            return nullptr;
        *_current = ++_taken;
        return std::shared_ptr<Turn>(new Turn(_current, *_current));
    }
    bool running() const { return *_current != 0; }

private:
    std::shared_ptr<quint64> _current = std::make_shared<quint64>(0); // the run out, 0: none
    quint64 _taken = 0;
};

// Jobs that run in the order given, each once the one before has let go of
// its turn (its last step holding it went), even after the owner is gone.
class InTurn
{
public:
    using Job = std::function<void(std::shared_ptr<void> turn)>;

    void run(Job job)
    {
        _state->waiting.push_back(std::move(job));
        next(_state);
    }

private:
    struct State
    {
        std::deque<Job> waiting;
        bool busy = false;
    };
    static void next(const std::shared_ptr<State> &state)
    {
        if (state->busy || state->waiting.empty())
            return;
        state->busy = true;
        Job job = std::move(state->waiting.front());
        state->waiting.pop_front();
        job(std::shared_ptr<void>(nullptr, [weak = std::weak_ptr<State>(state)](void *) {
            if (const auto s = weak.lock()) {
                s->busy = false;
                next(s);
            }
        }));
    }
    std::shared_ptr<State> _state = std::make_shared<State>();
};

struct SalesInFlight; // the offline queue's (offline_queue.cpp)

// The order of the writes of a stored list prepared off the UI thread: a
// list whose text was ready after a later one's is not written over it.
struct WriteOrder
{
    quint64 asked = 0;   // lists asked to be stored
    quint64 written = 0; // the last one written
    quint64 ask() { return ++asked; }
    // A list written at once, on this thread: any still being prepared is older.
    void writtenNow() { written = ask(); }
};

// What of a session's work runs one at a time, whichever repository starts
// it: repositories are made for each call, so the turn lives with the
// session they share (another session, a test's, takes its own turns).
struct SessionRuns
{
    OneAtATime invoiceSync;     // InvoiceSync::syncInvoices
    OneAtATime customersUpload; // CustomersRepository::uploadPending
    OneAtATime productsUpload;  // ProductsRepository::uploadPending
    OneAtATime shiftOpening;    // ShiftsRepository::openShift
    OneAtATime shiftClosing;    // ShiftsRepository::closeShift
    InTurn pointDeductions;     // CustomersRepository::deductPoints: read, change, store, in turn
    WriteOrder customerList;    // CustomersRepository: the stored customer list
    // The checkouts' posts not yet answered, by invoice number
    // (OfflineQueue::sendInvoice); shared with their replies, which may land
    // after the session. Made on the first send.
    std::shared_ptr<SalesInFlight> salesInFlight;
    // From the back office's first 401 until the next sign-in: the other
    // calls of that moment that meet the ended session are not told again
    // (LoginCubit::sessionEnded).
    bool ending = false;
};
