#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Texts from outside (release notes, package names) made safe to put in a
// brief an agent reads as its instructions: one line, no control or format
// characters, no backticks that would open code in the middle of the brief,
// and no more than a fixed length, so such a text can only ever read as data.
struct BriefText {
    static constexpr qsizetype titleLimit = 200;
    static constexpr qsizetype wordLimit = 80;
    static constexpr qsizetype addressLimit = 300;

    // Control and format characters and backticks dropped, runs of blanks made
    // one, cut to `limit` characters with "…" when longer.
    static QString plain(const QString& text, qsizetype limit);
    // The plain text between double quotes, with the double quotes inside it
    // made single so the quote cannot be closed early.
    static QString quoted(const QString& text, qsizetype limit = titleLimit);
    // A https address with a host, written fully encoded; none for any other
    // address, or one longer than the limit.
    static std::optional<QString> address(const QString& text);
};
