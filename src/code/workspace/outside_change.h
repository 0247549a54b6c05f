#pragma once

#include "git/object_id.h"

#include <QDateTime>

#include <optional>

// A change made on disk to an open file while its tab held unsaved edits, and
// where its handling stands. It blocks saving until the user discards the edits
// or the change is merged into them.
struct OutsideChange {
    struct Stage {
        enum class Kind {
            // Merged into the tab's text, leaving `conflicts` conflict blocks.
            merged,
            // The user has not chosen yet.
            asking,
            // Merged once the file has been quiet for a while.
            waiting,
            // When the merge was due, the file could no longer be read as text.
            deleted,
        };
        Kind kind = Kind::asking;
        qint64 conflicts = 0;

        static Stage merged(qint64 conflicts) { return {Kind::merged, conflicts}; }
        static Stage asking() { return {Kind::asking, 0}; }
        static Stage waiting() { return {Kind::waiting, 0}; }
        static Stage deleted() { return {Kind::deleted, 0}; }

        // Saving waits while the user decides or waits.
        bool holdsSaving() const { return kind == Kind::asking || kind == Kind::waiting; }

        friend bool operator==(const Stage&, const Stage&) = default;
    };

    // Who is taken to have made the change, for the words that name them.
    enum class Source {
        // A coding agent was at work on the checkout when it was noticed.
        agent,
        // None was: another window, another program, git.
        elsewhere,
    };

    Stage stage;
    // When the latest change was noticed; the quiet period counts from here.
    QDateTime changedAt;
    // The file's working-tree blob id when the latest change was noticed.
    std::optional<ObjectID> latest;
    Source source = Source::agent;

    friend bool operator==(const OutsideChange&, const OutsideChange&) = default;
};
