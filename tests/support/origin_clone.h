#pragma once

#include "support/git_fixture.h"

#include <QString>

// Repositories for a change's branch on this computer, in a `GitFixture`:
// "seed" (one commit on main), "origin.git" (a bare copy of it) and "clone"
// (a clone of origin.git).
struct OriginClone {
    // The ids of a branch made by `pushBranch`.
    struct Branch {
        // The commit origin has.
        QString pushed;
        // The clone's last commit.
        QString tip;
    };

    static void make(const GitFixture& git);
    // Puts "clone" on a new `branch` with one commit pushed to origin and
    // `unpushed` more commits on top.
    static Branch pushBranch(const GitFixture& git, const QString& branch, int unpushed);
    // Moves origin's main one commit past the clone's; returns its id.
    static QString advanceMain(const GitFixture& git);
};
