#pragma once

#include "terminal/escape_guard.h"

#include <QByteArray>
#include <QByteArrayView>

#include <utility>

struct VTerm;

// The way a program's bytes take to the engine: through the guard, which
// keeps from it what it cannot take, and in pieces it can take. Long runs of
// ASCII that print as they stand go to `plainRuns` instead, in their place
// among the rest (EscapeGuard::PlainRuns says how).
class EngineFeed {
public:
    EngineFeed(VTerm* vterm, EscapeGuard::PlainRuns plainRuns)
        : m_vterm(vterm), m_plainRuns(std::move(plainRuns))
    {
    }

    EscapeGuard& guard() { return m_guard; }
    const EscapeGuard& guard() const { return m_guard; }
    // Hands the engine what the guard makes of the first of `bytes`, up to
    // where it stops (EscapeGuard::filter says where), and returns how many
    // it took.
    qsizetype feedGuarded(QByteArrayView bytes, int repeatLimit);
    // Hands the engine bytes of the screen's own, past the guard.
    void feed(QByteArrayView bytes);

private:
    VTerm* m_vterm;
    EscapeGuard m_guard;
    EscapeGuard::PlainRuns m_plainRuns;
    // The last piece as the engine takes it, its room kept for the next.
    QByteArray m_guarded;
};
