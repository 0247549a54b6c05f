#pragma once

#include <QString>
#include <QStringList>

// A checkout of source files of real sizes for the code search: their sizes
// drawn log-normally around a median of 3 KB, as a large project's are (a few
// files of hundreds of kilobytes, most of a few), lines of code-like ASCII
// text, two of them holding `marker`. Made once with a fixed seed into a
// folder of the user's cache and reused by later runs. A real project of this
// kind holds some 120,000 files; the benchmark takes a sixth of that, so that
// a run ends in reasonable time, and compares against ripgrep over the same.
namespace SizedCheckout {

constexpr int fileCount = 20'000;
constexpr int firstMarked = 100;
constexpr int lastMarked = fileCount - 98;
inline const QString marker = QStringLiteral("needle_in_a_sized_checkout");

struct Made {
    QString folder;
    // Relative paths, in the order a search takes them.
    QStringList paths;
    qint64 bytes = 0;
};

// The checkout, made first where the cache holds none; any failure ends the
// program.
Made make();

QString filePath(int index);

} // namespace SizedCheckout
