#pragma once

#include <QString>

// The text rules of agents' requests.
namespace AgentText {

// Without spaces and tabs at either end; line breaks stay.
QString trimmedBlanks(const QString& text);
// Without spaces, tabs and line breaks at either end.
QString trimmed(const QString& text);
// Characters as a reader counts them: a letter with its combining marks, or an
// emoji, is one.
qsizetype characterCount(const QString& text);
// The first `count` characters, counted as above.
QString firstCharacters(const QString& text, qsizetype count);
// The first `count` characters, and whether the text had more.
struct Cut {
    QString text;
    bool cut = false;
};
Cut cutAfter(const QString& text, qsizetype count);
// Whole-text equality without regard to letter case.
bool sameIgnoringCase(const QString& a, const QString& b);
// The text between the typographic quotes that summaries put around names.
QString quoted(const QString& text);

} // namespace AgentText
