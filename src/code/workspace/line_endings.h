#pragma once

#include <QString>

#include <vector>

// The line breaks of a file as it was read, so that writing its text back
// puts them back. Most files break every line the same way; a file that mixes
// "\n" and "\r\n" keeps each line's own: a line the text still holds when it
// is written, as it was or changed in place, keeps its break, and a new line
// takes the break most lines had.
class LineEndings {
public:
    struct Text;

    // Every line breaks with "\n".
    LineEndings() = default;
    // Every line breaks with `ending`, "\n" or "\r\n".
    explicit LineEndings(QString ending);

    // A file's `text` as decoded, with its "\r\n" pairs made "\n", and its
    // breaks. A lone "\r" is no break and stays.
    static Text read(QString text);

    // The break most lines have, "\n" on a tie: what a new line gets.
    const QString& majority() const { return m_majority; }

    // `text`, with "\n" breaks, as it is written back, and the breaks it is
    // written with.
    Text write(const QString& text) const;

    friend bool operator==(const LineEndings&, const LineEndings&) = default;

private:
    // The breaks of `lines` ("\n" only), one for each line feed in it.
    LineEndings(QString lines, std::vector<bool> carriageReturns);

    QString m_majority = QStringLiteral("\n");
    // Only while breaks are mixed: the text as read, with "\n" breaks, and
    // for each of its line feeds whether a carriage return stood before it.
    QString m_lines;
    std::vector<bool> m_carriageReturns;
};

struct LineEndings::Text {
    QString text;
    LineEndings endings;
};
