#pragma once

#include "source_control_environment.h"
#include "support/git_fixture.h"

#include <gtest/gtest.h>

// A bare repository "origin.git" and its clone "repo" with one commit on main,
// pushed. The operations under test see the fixture's fixed git settings.
class GitOriginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.git(QStringLiteral("."), {QStringLiteral("init"), QStringLiteral("--quiet"), QStringLiteral("--bare"),
                                          QStringLiteral("origin.git")});
        fixture.git(QStringLiteral("."), {QStringLiteral("clone"), QStringLiteral("--quiet"), origin(), repo()});
        fixture.write(QStringLiteral("repo/README"), "hello\n");
        first = fixture.commit(repo(), QStringLiteral("First"));
        fixture.git(repo(), {QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"),
                             QStringLiteral("main")});
    }

    QString origin() const { return fixture.path(QStringLiteral("origin.git")); }
    QString repo() const { return fixture.path(QStringLiteral("repo")); }
    QString rev(const QString& folder, const QString& ref) const
    {
        return fixture.git(folder, {QStringLiteral("rev-parse"), ref});
    }
    // Makes `branch` at a new commit of the checkout and goes back to main.
    QString commitOnBranch(const QString& branch, const QString& file)
    {
        fixture.git(repo(), {QStringLiteral("switch"), QStringLiteral("--quiet"), QStringLiteral("-c"), branch});
        fixture.write(QStringLiteral("repo/") + file, "work\n");
        const QString id = fixture.commit(repo(), file);
        fixture.git(repo(), {QStringLiteral("switch"), QStringLiteral("--quiet"), QStringLiteral("main")});
        return id;
    }

    GitFixture fixture;
    SourceControlEnvironment environment;
    QString first;
};
