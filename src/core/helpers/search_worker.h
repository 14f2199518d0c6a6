#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "core/model/product_search.h"

class QThreadPool;

// Ranks searches on a worker thread against a read-only copy of the search
// texts (ProductCatalogue::searchSnapshot), so a keystroke costs the window
// nothing however large the catalogue. Only the latest search answers: a
// newer one stops the one before it, whose answer is never delivered. The
// answer arrives on this object's thread.
class SearchWorker : public QObject
{
    Q_OBJECT
public:
    using Keys = std::shared_ptr<const ProductSearch::KeyList>;
    // A search over the keys: its hits as positions, or anything once
    // `stop` is set (it is then dropped).
    using Work = std::function<QList<qsizetype>(const ProductSearch::KeyList &keys, const std::atomic<bool> &stop)>;

    explicit SearchWorker(QObject *parent = nullptr);
    ~SearchWorker() override;

    // The best `limit` hits of the query among all keys.
    void rank(Keys keys, const QString &query, qsizetype limit);
    // Every hit among the positions of source, ranked.
    void rank(Keys keys, QList<qsizetype> source, const QString &query);
    // Any other search; `query` comes back with its answer.
    void run(Keys keys, const QString &query, Work work);
    // Drops the search under way: its answer never comes.
    void cancel();
    // A search is under way.
    bool busy() const { return _job != nullptr; }
    // Waits for the search under way and delivers its answer before
    // returning (Enter takes the first hit of what was typed).
    void settle();

    // The threads searches run on, kept warm for the next keystroke.
    static QThreadPool *pool();

signals:
    void ranked(const QString &query, const QList<qsizetype> &hits);

private:
    struct Job;
    void start(std::shared_ptr<Job> job);
    void deliver(const std::shared_ptr<Job> &job);

    std::shared_ptr<Job> _job;
};
