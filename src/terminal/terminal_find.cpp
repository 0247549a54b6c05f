#include "terminal/terminal_find.h"

#include "terminal/terminal_screen.h"

#include <algorithm>

void TerminalFind::find(const QString& text)
{
    const std::optional<Match> was = shown();
    m_text = text;
    m_matches.clear();
    m_shown.reset();
    if (text.isEmpty())
        return;
    QString joined;
    std::vector<Place> places;
    for (int line = -m_screen.scrollbackSize(); line < m_screen.rows(); ++line) {
        const TerminalScreen::ShownText shown = m_screen.shownText(line);
        joined += shown.text;
        for (const int column : shown.columns)
            places.push_back({line, column});
        if (line + 1 < m_screen.rows() && m_screen.runsOn(line))
            continue;
        findIn(joined, places);
        joined.clear();
        places.clear();
    }
    if (m_matches.empty())
        return;
    const auto kept = was ? std::ranges::find(m_matches, *was) : m_matches.end();
    m_shown = kept != m_matches.end() ? std::size_t(kept - m_matches.begin()) : m_matches.size() - 1;
}

void TerminalFind::findIn(const QString& joined, const std::vector<Place>& places)
{
    // A code unit in the cell of the one before it is a mark or the second
    // half of a character, not the start of one.
    const auto starts = [&places](qsizetype at) {
        return at == 0 || at == qsizetype(places.size()) || places[std::size_t(at)] != places[std::size_t(at - 1)];
    };
    for (qsizetype at = joined.indexOf(m_text, 0, Qt::CaseInsensitive); at >= 0;) {
        const qsizetype end = at + m_text.size();
        if (!starts(at) || !starts(end)) {
            at = joined.indexOf(m_text, at + 1, Qt::CaseInsensitive);
            continue;
        }
        const Place first = places[std::size_t(at)];
        const Place last = places[std::size_t(end - 1)];
        m_matches.push_back({.line = m_screen.countedLine(first.line),
                             .column = first.column,
                             .endLine = m_screen.countedLine(last.line),
                             .endColumn = last.column + std::max(m_screen.cell(last.line, last.column).width, 1)});
        at = joined.indexOf(m_text, end, Qt::CaseInsensitive);
    }
}

void TerminalFind::step(Toward toward)
{
    if (!m_shown)
        return;
    const std::size_t size = m_matches.size();
    m_shown = toward == Toward::previous ? (*m_shown + size - 1) % size : (*m_shown + 1) % size;
}

std::optional<TerminalFind::Match> TerminalFind::shown() const
{
    return m_shown ? std::optional(m_matches[*m_shown]) : std::nullopt;
}

QString TerminalFind::count() const
{
    if (m_text.isEmpty())
        return {};
    if (!m_shown)
        return QStringLiteral("Not found");
    return QStringLiteral("%1 of %2").arg(*m_shown + 1).arg(m_matches.size());
}
