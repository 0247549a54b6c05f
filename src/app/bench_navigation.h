#pragma once

#include "app/bench_location.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class BenchPlace;
class ReviewGate;

// Where a bench window is, put together from what it shows and the change
// its gate shows, and the history of moves that Back walks.
class BenchNavigation : public QObject {
    Q_OBJECT

public:
    // Back reaches at most this many moves.
    static constexpr qsizetype historyLimit = 50;

    BenchNavigation(BenchPlace& place, ReviewGate& gate, QObject* parent = nullptr);

    // The current point of navigation; locationChanged fires when any of its
    // parts changes.
    BenchLocation location() const;
    // The Back stack, oldest first.
    QList<BenchLocation> history() const { return m_history; }
    void setHistory(QList<BenchLocation> history);
    // Takes the newest entry off the history (one announced change); none when
    // the history is empty.
    std::optional<BenchLocation> popHistory();
    // The title of the newest history entry; the current view's raw text when
    // the history is empty.
    QString backTitle() const;
    bool isRestoring() const { return m_isRestoring; }
    // The main view's report that the window left `old`: keeps the planning
    // project and records the move in the history unless a restore made it.
    void noteLeaving(const BenchLocation& old);
    // Shows every part of `location` as a restore, so the move is not recorded.
    void restore(const BenchLocation& location);

Q_SIGNALS:
    void historyChanged();
    void isRestoringChanged();
    // Any of the eight parts of location() changed.
    void locationChanged();

private:
    void setIsRestoring(bool restoring);

    BenchPlace& m_place;
    ReviewGate& m_gate;
    QList<BenchLocation> m_history;
    bool m_isRestoring = false;
};
