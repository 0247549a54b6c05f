#pragma once

#include "code/search/search_options.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Passes over the lines of a text that cannot hold a match, so the regular
// expression runs only on lines holding a run of text every match holds.
// Without `matchCase` the run must be ASCII: there a line of ASCII alone
// holds a match only if it holds the run in some mix of case, while a line
// with any other character goes to the expression whatever it holds, since
// case folding can turn such characters into ASCII ones ("ß" into "ss").
class LineSieve {
public:
    // None where `required` is empty, or ignores case and is not ASCII.
    static std::optional<LineSieve> make(const QString& required, LetterCase letters);

    // One pass through a text, from its start to its end.
    class Walk {
    public:
        Walk(const LineSieve& sieve, QStringView text) : m_sieve(sieve), m_text(text) {}
        // The start of the first line at or after `from`, itself a line's
        // start, that may hold a match; -1 when none does.
        qsizetype nextLine(qsizetype from);

    private:
        const LineSieve& m_sieve;
        QStringView m_text;
        // The next places found, kept while the walk has not passed them;
        // -1 for not looked for yet, the text's size for none.
        qsizetype m_run = -1;
        qsizetype m_other = -1;
    };

private:
    LineSieve(QString required, LetterCase letters);

    // Where the run is next at or after `from`; the text's size when never.
    qsizetype findRun(QStringView text, qsizetype from) const;
    char16_t folded(char16_t unit) const;

    QString m_required;
    bool m_matchCase;
    // How far the run may move on after a try whose last unit has these low
    // eight bits; units sharing them share the shortest move.
    std::array<qsizetype, 256> m_moves{};
};
