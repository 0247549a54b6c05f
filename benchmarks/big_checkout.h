#pragma once

#include "bench_git.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The checkout the benchmarks over a big working tree share: 100,000 small C
// files (or as many as asked for) in folders of 50, two of them holding `marker`, a history of 2,000
// commits to one more file, and every 5,000th file changed since the commit.
namespace BigCheckout {

constexpr int fileCount = 100'000;
constexpr int historyLength = 2'000;
// The files that hold the searched text; the second one of a checkout of
// `files` files.
constexpr int firstMarked = 100;
constexpr int lastMarkedOf(int files)
{
    return files - 98;
}
constexpr int lastMarked = lastMarkedOf(fileCount);
inline const QString marker = QStringLiteral("needle_in_the_checkout");

// The path of a file inside the checkout.
QString filePath(int index);

// Makes the checkout in `folder` with `git`, of `files` files; any failure
// ends the program.
void make(const BenchGit& git, const QString& folder, int files = fileCount);

// Runs `program` in `folder` with git's environment and gives its output; a
// failure ends the program.
QByteArray run(const BenchGit& git, const QString& folder, const QString& program, const QStringList& arguments,
               const QByteArray& input = {});

} // namespace BigCheckout
