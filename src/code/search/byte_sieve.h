#pragma once

#include "code/search/search_options.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Passes over whole files that cannot hold a match while they are still
// bytes, so that only files with a hit are decoded: a file's text holds a
// run of text every match holds only if its bytes hold the run's UTF-8 (or,
// for a file read as Latin-1, the run's Latin-1). Without `matchCase` the
// run is ASCII, and a file of ASCII bytes alone holds a match only if it
// holds the run in some mix of case; a file with any other byte goes on to
// be decoded whatever it holds, since case folding can turn such characters
// into ASCII ones. A run across a line break is never sieved here, as
// decoding rewrites line endings. Safe to use from several threads.
class ByteSieve {
public:
    // None where `required` is empty, holds a line break, or ignores case
    // and is not ASCII.
    static std::optional<ByteSieve> make(const QString& required, LetterCase letters);

    // Whether the text decoded from `bytes` may hold the run.
    bool mayHold(QByteArrayView bytes) const;

private:
    ByteSieve(const QString& required, LetterCase letters);

    // Without `matchCase`: whether `bytes` hold a byte outside ASCII, or
    // the run in some mix of case.
    bool mayHoldFolded(QByteArrayView bytes) const;
    // Whether the run, in some mix of case, starts at `data`, which holds
    // at least as many bytes.
    bool holdsFoldedAt(const unsigned char* data) const;

    bool m_matchCase;
    // With `matchCase`: the run's UTF-8, and its Latin-1 where that differs
    // and the run has one.
    QByteArrayMatcher m_utf8;
    std::optional<QByteArrayMatcher> m_latin1;
    // Without: the run in lower case.
    QByteArray m_lower;
};
