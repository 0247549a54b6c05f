#pragma once

#include "git/object_id.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

// One commit as the log shows it.
struct GitLogEntry {
    ObjectID id;
    // The first parsable "parent " line; absent for a root commit.
    std::optional<ObjectID> parent;
    // The first non-empty line of the message; empty when there is none.
    QString headline;
    // The author's name; empty without an "author " line.
    QString author;
    // The author time in UTC (the commit's own offset is not applied); absent
    // when it cannot be read.
    std::optional<QDateTime> date;

    // Reads a commit's content. Never fails: what cannot be read stays empty.
    static GitLogEntry parse(const ObjectID& id, QByteArrayView content);

    friend bool operator==(const GitLogEntry&, const GitLogEntry&) = default;
};
