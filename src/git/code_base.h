#pragma once

#include "git/object_id.h"

#include <variant>

// The commit a working-tree scan compares against.
struct CodeBase {
    // The commit HEAD points to.
    struct LastCommit {
        friend bool operator==(const LastCommit&, const LastCommit&) = default;
    };
    // The merge base of HEAD and the default branch.
    struct BranchPoint {
        friend bool operator==(const BranchPoint&, const BranchPoint&) = default;
    };

    std::variant<LastCommit, BranchPoint, ObjectID> value;

    static CodeBase lastCommit() { return {LastCommit{}}; }
    static CodeBase branchPoint() { return {BranchPoint{}}; }
    static CodeBase commit(const ObjectID& id) { return {id}; }

    friend bool operator==(const CodeBase&, const CodeBase&) = default;
};

size_t qHash(const CodeBase& base, size_t seed = 0) noexcept;
