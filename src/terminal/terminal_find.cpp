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
    for (int line = -m_screen.scrollbackSize(); line < m_screen.rows(); ++line) {
        const TerminalScreen::ShownText found = m_screen.shownText(line);
        for (qsizetype at = found.text.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
             at = found.text.indexOf(text, at + text.size(), Qt::CaseInsensitive)) {
            const qsizetype end = at + text.size();
            const int column = found.columns[std::size_t(at)];
            // A match at the line's end takes the whole of its last cell.
            const int last = found.columns[std::size_t(end - 1)];
            const int past = end < found.text.size() ? found.columns[std::size_t(end)]
                                                     : last + std::max(m_screen.cell(line, last).width, 1);
            m_matches.push_back({.line = m_screen.countedLine(line), .column = column, .columns = past - column});
        }
    }
    if (m_matches.empty())
        return;
    const auto kept = was ? std::ranges::find(m_matches, *was) : m_matches.end();
    m_shown = kept != m_matches.end() ? std::size_t(kept - m_matches.begin()) : m_matches.size() - 1;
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
