/*
 * Keeps unsent drafts and handed texts in separate hashes. Each access standardizes the path
 * first, so callers can pass it as they have it.
 */
#include "agents/chat_drafts.h"

#include "agents/transcript_lines.h"

using namespace Qt::StringLiterals;

ChatDraft ChatDrafts::draft(const QString& checkout) const
{
    return m_drafts.value(TranscriptLines::standardized(checkout));
}

void ChatDrafts::setDraft(const QString& checkout, const ChatDraft& draft)
{
    const QString key = TranscriptLines::standardized(checkout);
    // An empty draft drops its entry, and draft() then still answers with an empty ChatDraft.
    if (draft.isEmpty())
        m_drafts.remove(key);
    else
        m_drafts.insert(key, draft);
}

void ChatDrafts::hand(const QString& checkout, const QString& text)
{
    const QString key = TranscriptLines::standardized(checkout);
    QString& waiting = m_handed[key];
    waiting = waiting.isEmpty() ? text : waiting + u"\n\n"_s + text;
    // Sent after the text is stored, so a listener can call takeHanded() from its slot.
    Q_EMIT handed(key);
}

std::optional<QString> ChatDrafts::takeHanded(const QString& checkout)
{
    const auto found = m_handed.find(TranscriptLines::standardized(checkout));
    if (found == m_handed.end())
        return std::nullopt;
    QString text = std::move(*found);
    m_handed.erase(found);
    return text;
}

#include "moc_chat_drafts.cpp"
