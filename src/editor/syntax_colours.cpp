#include "editor/syntax_colours.h"

#include "editor/editor_buffer.h"
#include "platform/background_work.h"
#include "text/private_copy.h"
#include "text/text_lines.h"
#include "text/tokens_by_line.h"

#include <algorithm>

namespace {

// Both texts up to this many lines re-diff and colour at every edit; larger
// ones once typing pauses.
constexpr qint64 largestEagerDiff = 3999;

// Lets go of a large text's old colours on the pool: tens of thousands of
// lists take a while to free.
void releaseOnPool(QList<QList<Syntax::Token>> old)
{
    if (old.size() <= largestEagerDiff)
        return;
    dropInBackground(std::move(old));
}

} // namespace

SyntaxColours::SyntaxColours(Sources sources, std::function<void()> coloured)
    : m_sources(sources), m_coloured(std::move(coloured))
{}

bool SyntaxColours::isLarge(qsizetype lines)
{
    return lines > largestEagerDiff;
}

const QList<Syntax::Token>& SyntaxColours::baseLineTokens(qsizetype line) const
{
    static const QList<Syntax::Token> none;
    return line < m_baseSyntax.size() ? m_baseSyntax.at(line) : none;
}

const QList<Syntax::Token>& SyntaxColours::workingBlockTokens(qsizetype block) const
{
    static const QList<Syntax::Token> none;
    return block < m_workingSyntax.size() ? m_workingSyntax.at(block) : none;
}

void SyntaxColours::colourWorkingText()
{
    const EditorBuffer& buffer = m_sources.buffer;
    // The base stopped being the working text before the colours they
    // shared came in: it needs its own.
    if (m_baseFromWorking && !m_sources.base.holds(buffer.text())) {
        m_baseFromWorking = false;
        if (m_baseSyntax.isEmpty())
            colourOwnBase();
    }
    colour(buffer.text(), buffer.blockStarts(), m_textGeneration,
           [this](QList<QList<Syntax::Token>> tokens) { storeWorking(std::move(tokens)); });
}

void SyntaxColours::storeWorking(QList<QList<Syntax::Token>> tokens)
{
    // Colours are taken only for the text they were made for, so these are
    // the base's too while it is that text.
    if (m_baseFromWorking && m_sources.base.holds(m_sources.buffer.text()))
        m_baseSyntax = tokens;
    releaseOnPool(std::exchange(m_workingSyntax, std::move(tokens)));
}

void SyntaxColours::colourBase()
{
    ++m_baseGeneration;
    m_baseSyntax.clear();
    m_baseFromWorking = m_sources.base.holds(m_sources.buffer.text());
    if (!m_baseFromWorking)
        colourOwnBase();
}

void SyntaxColours::colourOwnBase()
{
    const TextLines& base = m_sources.base;
    // Where the base's lines start, without the empty one after a final line
    // feed, which is no line of the base; a text without a language has none
    // to colour.
    QList<qsizetype> starts;
    if (m_sources.language) {
        starts = TextLines::starts(base.text());
        starts.resize(base.lineCount());
    }
    colour(base.text(), starts, m_baseGeneration, [this](QList<QList<Syntax::Token>> tokens) {
        releaseOnPool(std::exchange(m_baseSyntax, std::move(tokens)));
    });
}

void SyntaxColours::shiftWithChange()
{
    if (m_workingSyntax.isEmpty())
        return;
    const EditorBuffer::LastChange& change = m_sources.buffer.lastChange();
    m_workingSyntax.remove(std::min(change.changedBlock + 1, m_workingSyntax.size()),
                           std::min(change.removedBlocks, m_workingSyntax.size() - change.changedBlock - 1));
    m_workingSyntax.insert(std::min(change.changedBlock + 1, m_workingSyntax.size()), change.addedBlocks, {});
    if (m_workingSyntax.size() != m_sources.buffer.blockCount())
        m_workingSyntax.clear();
}

// `generation` is read again when the pool's colours come in: colours for a
// text that has moved on since are dropped.
void SyntaxColours::colour(const QString& text, const QList<qsizetype>& starts, const quint64& generation,
                           const std::function<void(QList<QList<Syntax::Token>>)>& store)
{
    const std::optional<SyntaxLanguage>& language = m_sources.language;
    if (!language) {
        store({});
        return;
    }
    if (!isLarge(starts.size())) {
        store(tokensByLine(text, starts, *language));
        return;
    }
    const quint64 startedAt = generation;
    runInBackground(
        this,
        [text = QString(text), starts = QList(starts), language = *language]() mutable {
            return tokensByLine(privateCopy(text), privateCopy(starts), language);
        },
        [this, &generation, startedAt, store](QList<QList<Syntax::Token>> tokens) {
            if (generation != startedAt)
                return;
            store(std::move(tokens));
            m_coloured();
        });
}
