#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

class Session;
class TablesCubit;
struct Table;

// The cards of the tables grid as a list model over TablesCubit (the tables
// of the chosen section and typed number). One clock ticks each second for
// the whole grid and announces only the rented cards whose time runs, so a
// tick repaints those cards and nothing else; when a rent is used up it
// says so once and that card's time stops.
class TableGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        TableRole = Qt::UserRole + 1, // const Table * (valid until the next refresh)
        ElapsedRole,                  // QString: the time used, in words (rented tables with an order)
        OccupiedRole,                 // bool
        HasLinesRole,                 // bool
        TotalRole,                    // QString: what the order will be charged, two decimals (not for rent)
    };

    // Times and texts come from `session` (its clock and language).
    TableGridModel(const Session &session, TablesCubit *tables, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const Table *tableAt(int row) const;
    // Rebuilds the rows from the holder.
    void refresh();
    // One tick of the clock (the timer calls it each second).
    void tick();
    // Rows announced by the last tick (tests watch the repaint stay small).
    int lastTickRows() const { return _lastTickRows; }

    // Told once per rented order whose time is used up: title and text.
    void setTimeoutNotice(std::function<void(const QString &title, const QString &body)> notice);

    // Whether a card reads as occupied: availability 1 when it is given,
    // else whether its order has lines.
    static bool occupied(const Table &table);
    static bool hasLines(const Table &table);

private:
    const Session &_session;
    QString timeKey(const Table &table) const;
    bool clockRuns(const Table &table) const;

    QPointer<TablesCubit> _tables;
    QList<qsizetype> _rows;
    QTimer _clock;
    std::function<void(const QString &, const QString &)> _notice;
    QSet<QString> _timedOut; // table id + start of its order
    int _lastTickRows = 0;
};
