#pragma once

#include <QByteArray>
#include <QList>

#include <random>
#include <vector>

// A fixed seed, so every run builds the same repositories.
class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    int below(int bound) { return int(m_engine() % unsigned(bound)); }
    // A line of C-like words ending in ";\n".
    QByteArray line();

private:
    std::mt19937 m_engine;
};

// Writes a `git fast-import` stream of `commits` commits over `fileCount`
// files, `perFolder` to a folder under "src/": a main line with a two-commit
// topic merged back every 25 commits, and a branch "far" that leaves main
// early and goes its own way for 2,000 commits.
class HistoryWriter {
public:
    HistoryWriter(int fileCount, int perFolder, int commits);

    QByteArray stream();

private:
    struct File {
        QByteArray path;
        QList<QByteArray> lines;
    };
    using Files = std::vector<File>;

    // Changes one line of a file (now and then adds one) and returns its number.
    int edit();
    // One commit on `ref`, from `from` (0: the ref's own tip) and merging
    // `merge` (0: none), writing the current content of the `changed` files.
    void commit(const QByteArray& ref, int from, int merge, const std::vector<int>& changed);

    Dice m_dice;
    Files m_files;
    QByteArray m_out;
    const int m_target;
    int m_count = 0;
    int m_mark = 0;
    int m_mainTip = 0;
    bool m_farDone = false;
};
