#pragma once

#include "git/code_file.h"
#include "git/object_id.h"

#include <QList>
#include <QString>

#include <optional>

// The result of one working-tree scan.
struct TreeScan {
    // Every listed file, sorted by path in the platform's natural order.
    QList<CodeFile> files;
    // Nothing when the repository has no commits.
    std::optional<ObjectID> baseCommit;
    QString baseLabel;
    // Nothing when HEAD is detached.
    std::optional<QString> branch;
    // The walk stopped at the file limit, so statuses are incomplete.
    bool truncated = false;

    friend bool operator==(const TreeScan&, const TreeScan&) = default;
};
