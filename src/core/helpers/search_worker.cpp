/*
 * Runs each search as a job shared between the owner's side and a pool thread. start replaces the
 * current job and stops the old one; the worker fills in the hits, marks the job done and queues
 * deliver, which answers only if that job is still the current one. settle takes the short way: it
 * waits for the thread and delivers at once, and the queued call then finds nothing to do.
 */
#include "core/helpers/search_worker.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

// Kept alive by the worker's own reference, so a cancelled job may outlast its SearchWorker. stop
// goes from owner to worker, done from worker to owner.
struct SearchWorker::Job
{
    Keys keys;
    QString query;
    Work work;
    std::atomic<bool> stop{false};
    QList<qsizetype> hits; // written by the worker before `done`
    std::atomic<bool> done{false};
    QFuture<void> run;
};

namespace {

QThreadPool *makeSearchPool()
{
    auto *pool = new QThreadPool;
    // One for the drop-down's search, one for the products pane's.
    pool->setMaxThreadCount(2);
    // A negative expiry keeps idle threads alive between searches.
    pool->setExpiryTimeout(-1);
    pool->setObjectName(QStringLiteral("search threads"));
    // Runs when the application object is destroyed, so no search is still on a thread after that.
    qAddPostRoutine([] { SearchWorker::pool()->waitForDone(); });
    return pool;
}

} // namespace

SearchWorker::SearchWorker(QObject *parent) : QObject(parent) {}

SearchWorker::~SearchWorker()
{
    cancel();
}

QThreadPool *SearchWorker::pool()
{
    static QThreadPool *const pool = makeSearchPool();
    return pool;
}

void SearchWorker::rank(Keys keys, const QString &query, qsizetype limit)
{
    // The query is captured by value: the search may run after the caller's string is gone.
    run(std::move(keys), query, [query, limit](const ProductSearch::KeyList &k, const std::atomic<bool> &stop) {
        return ProductSearch::rank(k, query, limit, &stop);
    });
}

void SearchWorker::rank(Keys keys, QList<qsizetype> source, const QString &query)
{
    run(std::move(keys), query,
        [query, source = std::move(source)](const ProductSearch::KeyList &k, const std::atomic<bool> &stop) {
            return ProductSearch::rank(k, source, query, &stop);
        });
}

void SearchWorker::run(Keys keys, const QString &query, Work work)
{
    auto job = std::make_shared<Job>();
    job->keys = std::move(keys);
    job->query = query;
    job->work = std::move(work);
    start(std::move(job));
}

// Does not wait: the worker sees stop when the search next checks it, and deliver turns the job
// away because _job no longer points to it.
void SearchWorker::cancel()
{
    if (_job)
        _job->stop = true;
    _job.reset();
}

void SearchWorker::start(std::shared_ptr<Job> job)
{
    cancel();
    _job = job;
    QPointer<SearchWorker> self(this);
    job->run = QtConcurrent::run(pool(), [job, self = std::move(self)]() mutable {
        QList<qsizetype> hits;
        try {
            static const ProductSearch::KeyList none;
            // Null keys are searched as an empty list.
            hits = job->work(job->keys ? *job->keys : none, job->stop);
        } catch (const std::exception &) {
            hits.clear(); // out of memory: no hits rather than a dead thread
        }
        // Let go of the texts now: a product added meanwhile then copies nothing.
        job->keys.reset();
        // Frees what the search captured, such as a source list, while the job itself may live on.
        job->work = nullptr;
        if (job->stop)
            return;
        job->hits = std::move(hits);
        // The release pairs with the acquire in deliver: whoever sees done also sees the finished
        // hits.
        job->done.store(true, std::memory_order_release);
        // Back on the owner's thread through the application object, which
        // outlives it: the owner may be gone by then.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [job, self = std::move(self)] {
                if (self)
                    self->deliver(job);
            }, Qt::QueuedConnection);
    });
}

void SearchWorker::settle()
{
    if (!_job)
        return;
    // A copy, not a reference to _job: deliver resets _job and still reads the job afterwards.
    const std::shared_ptr<Job> job = _job;
    job->run.waitForFinished();
    deliver(job);
}

void SearchWorker::deliver(const std::shared_ptr<Job> &job)
{
    if (job != _job || !job->done.load(std::memory_order_acquire))
        return;
    // Reset before the signal, so a slot sees busy() as false and can start the next search, which
    // is then not wiped out.
    _job.reset();
    emit ranked(job->query, job->hits);
}
