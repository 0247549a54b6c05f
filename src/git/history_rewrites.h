#pragma once

#include "git/object_id.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

// What a repository says to read in place of its stored history, as git
// reads it: replacement objects ("refs/replace/<id>" names the object read
// for <id>) and grafts ("info/grafts" lines "<commit> <parent>...", which
// give a commit other parents). Replacements are left out where
// GIT_NO_REPLACE_OBJECTS is set.
struct HistoryRewrites {
    QHash<ObjectID, ObjectID> replacements;
    QHash<ObjectID, QList<ObjectID>> grafts;

    bool isEmpty() const { return replacements.isEmpty() && grafts.isEmpty(); }

    // The rewrites of the repository whose common directory is `commonDir`.
    static HistoryRewrites of(const QString& commonDir);

    // A commit's content with its "parent " lines replaced by `parents`.
    static QByteArray grafted(QByteArrayView commit, const QList<ObjectID>& parents);
};
