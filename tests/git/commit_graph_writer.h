#pragma once

#include "support/git_fixture.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// How a test writes git's commit-graph of a repository.
enum class CommitGraphWrite {
    // objects/info/commit-graph, generations as corrected commit dates.
    single,
    // The same with topological levels only, as older git wrote it.
    singleWithLevels,
    // One more layer on the split chain, never merged into those below.
    splitLayer,
};

// Writes the commit-graph of the commits reachable from the refs there are now.
inline void writeCommitGraph(const GitFixture& fixture, const QString& folder, CommitGraphWrite how)
{
    QStringList arguments{QStringLiteral("commit-graph"), QStringLiteral("write"), QStringLiteral("--reachable")};
    switch (how) {
    case CommitGraphWrite::single:
        break;
    case CommitGraphWrite::singleWithLevels:
        arguments.prepend(QStringLiteral("commitGraph.generationVersion=1"));
        arguments.prepend(QStringLiteral("-c"));
        break;
    case CommitGraphWrite::splitLayer:
        arguments.append(QStringLiteral("--split=no-merge"));
        break;
    }
    fixture.git(folder, arguments);
}

// Replaces the file at `path` with its bytes as `change` leaves them, as a
// new file, so hard-linked copies keep the old bytes.
inline void rewriteFile(const QString& path, const std::function<void(QByteArray&)>& change)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = file.readAll();
    file.close();
    change(bytes);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
