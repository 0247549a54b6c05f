#include "editor/diff_refresh.h"

#include "editor/editor_buffer.h"
#include "editor/syntax_colours.h"
#include "platform/background_work.h"
#include "text/private_copy.h"
#include "text/text_lines.h"

namespace {

constexpr int pauseBeforeDiff = 250;

} // namespace

DiffRefresh::DiffRefresh(Sources sources, std::function<void(Worked)> apply)
    : m_sources(sources), m_apply(std::move(apply))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseBeforeDiff);
    connect(&m_pause, &QTimer::timeout, this, &DiffRefresh::onPool);
}

void DiffRefresh::now()
{
    const QString& text = m_sources.buffer.text();
    const TextLines& base = m_sources.base;
    // A text still in the base's characters has the base's lines.
    m_apply({UnifiedDiff(base, base.holds(text) ? base : TextLines(text)), ConflictRegion::find(text)});
    m_sources.colours.colourWorkingText();
}

void DiffRefresh::taken()
{
    m_pause.stop();
    ++m_round;
}

void DiffRefresh::onPool()
{
    m_pause.stop();
    const quint64 round = ++m_round;
    const quint64 generation = m_sources.colours.textGeneration();
    runInBackground(
        this,
        [base = m_sources.base, text = m_sources.buffer.text()]() mutable {
            const TextLines lines(privateCopy(text));
            return Worked{UnifiedDiff(base, lines), ConflictRegion::find(lines.text())};
        },
        [this, round, generation](Worked worked) {
            if (round == m_round && generation == m_sources.colours.textGeneration())
                m_apply(std::move(worked));
        });
    m_sources.colours.colourWorkingText();
}
