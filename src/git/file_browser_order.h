#pragma once

#include "git/code_file.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <vector>

// The order of a file browser: case ignored, runs of digits by value, in the
// default locale's collation (the C locale has none: there paths go by code
// point); paths that collate alike keep their order.
// Sorting a large scan costs more than the rest of it once the tree is
// known, and a checkout's paths mostly stay the same from one scan to the
// next: an order remembers what it sorted last, and the same paths in the
// same sequence and locale take the permutation found then.
class FileBrowserOrder {
public:
    void sort(QList<CodeFile>& entries);

private:
    // Where each place's entry stands in `entries`, in `locale`'s order;
    // each entry's path is copied to its place in `paths` (as large) on the
    // way.
    static std::vector<qsizetype> permutation(const QList<CodeFile>& entries, std::vector<QString>& paths,
                                              const QLocale& locale);
    // Whether the entries' paths are those last sorted, in the same sequence.
    bool holds(const QList<CodeFile>& entries) const;

    QLocale m_locale;
    // The paths last sorted, as they lay before, and where each went.
    std::vector<QString> m_paths;
    std::vector<qsizetype> m_permutation;
};
