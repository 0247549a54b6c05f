#pragma once

#include "model/next_kind.h"

#include <QString>

// What to do next on a project: an actionable step of some kind, or a status
// that says why there is nothing to do.
struct QueueLine {
    enum class Kind { step, status };

    Kind kind = Kind::status;
    NextKind nextKind = NextKind::doIt; // meaningful for a step only
    QString text;

    static QueueLine step(NextKind kind, QString text) { return {Kind::step, kind, std::move(text)}; }
    static QueueLine status(QString text) { return {Kind::status, NextKind::doIt, std::move(text)}; }

    friend bool operator==(const QueueLine&, const QueueLine&) = default;
};
