#pragma once

#include <QString>

#include <optional>

namespace MacLink {

// What the phone's pull request needs to know of a checkout, read from git.
struct CheckoutGitFacts {
    // Absent on a detached head or where no repository opens.
    std::optional<QString> branch;
    std::optional<QString> defaultBranch;
    // origin's "owner/name", lower-cased; absent without an origin address.
    std::optional<QString> origin;
    // The last commit's subject; empty without one.
    QString subject;
    // Files that differ from the last commit, ignored ones aside.
    qint64 uncommitted = 0;

    // Blocks on git: call it off the interface thread.
    static CheckoutGitFacts read(const QString& folder);
};

} // namespace MacLink
