#pragma once

#include "text/toward.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TerminalScreen;

// Finds a text in a terminal's lines, the scrollback's and the screen's, as
// its find bar asks: every match within a line, a line the margin wrapped
// into the next taken with it as one, letter case ignored, and the one shown
// among them. A match starts and ends with whole characters, marks and all.
// Lines are counted from the first line the terminal ever had
// (TerminalScreen::countedLine), so a match stays where it is while lines
// scroll.
class TerminalFind {
public:
    // From the cell at (line, column) to the one before (endLine,
    // endColumn); the two lines differ for a match the margin wrapped.
    struct Match {
        std::int64_t line = 0;
        int column = 0;
        std::int64_t endLine = 0;
        int endColumn = 0;
        friend auto operator<=>(const Match&, const Match&) = default;
    };

    explicit TerminalFind(const TerminalScreen& screen) : m_screen(screen) {}

    // Looks for `text` in every line again. The match shown stays while it
    // still is one; otherwise the newest is shown, the nearest to the prompt.
    void find(const QString& text);
    // Shows the match before the one shown (toward older lines) or after
    // it, going round.
    void step(Toward toward);
    QString text() const { return m_text; }
    // Every match, the oldest first.
    const std::vector<Match>& matches() const { return m_matches; }
    std::optional<Match> shown() const;
    // "3 of 12" or "Not found"; empty without a text.
    QString count() const;

private:
    // Where a code unit of a line's text shows: its line and column.
    struct Place {
        int line = 0;
        int column = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };
    // Adds the matches in the text of lines joined at the margin.
    void findIn(const QString& joined, const std::vector<Place>& places);

    const TerminalScreen& m_screen;
    QString m_text;
    std::vector<Match> m_matches;
    std::optional<std::size_t> m_shown;
};
