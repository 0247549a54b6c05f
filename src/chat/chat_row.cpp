/*
 * Turns a session's events into transcript rows, one event at a time. A tool call's row is found
 * again by later events through two hashes: a result goes by the call's id, a refusal by its
 * request to the row's id and from there to the index. The stored indexes hold because rows are
 * appended or changed in place, not removed or moved. A result or refusal that comes before its
 * call changes nothing.
 */
#include "chat/chat_row.h"

namespace {

ChatRow::Kind plainRowKind(AgentEvent::Kind kind)
{
    switch (kind) {
    case AgentEvent::Kind::claude:
        return ChatRow::Kind::claude;
    case AgentEvent::Kind::you:
        return ChatRow::Kind::you;
    case AgentEvent::Kind::note:
    case AgentEvent::Kind::tool:
    case AgentEvent::Kind::result:
    case AgentEvent::Kind::ask:
    case AgentEvent::Kind::answered:
    case AgentEvent::Kind::status:
        return ChatRow::Kind::note;
    }
    return ChatRow::Kind::note;
}

} // namespace

QList<ChatRow> ChatRows::of(const QList<AgentEvent>& events)
{
    ChatRows rows;
    for (const AgentEvent& event : events)
        rows.add(event);
    return rows.m_rows;
}

ChatRows::Change ChatRows::add(const AgentEvent& event)
{
    switch (event.kind) {
    case AgentEvent::Kind::claude:
    case AgentEvent::Kind::you:
    case AgentEvent::Kind::note:
        m_rows.append(ChatRow{.id = QString::number(event.seq),
                              .kind = plainRowKind(event.kind),
                              .text = event.text.value_or(QString())});
        return {.appendedFrom = m_rows.size() - 1};
    case AgentEvent::Kind::tool:
    case AgentEvent::Kind::ask: {
        // A permission request repeats its tool call's id: one row for both.
        const QString id = event.id.value_or(QString::number(event.seq));
        // Noted before the check for a known row: an ask for a call already shown returns there,
        // and its refusal could not find the row otherwise.
        if (event.request)
            m_requestRows.insert(*event.request, id);
        if (m_toolRows.contains(id))
            return {};
        m_toolRows.insert(id, m_rows.size());
        m_rows.append(ChatRow{.id = id,
                              .kind = ChatRow::Kind::tool,
                              .text = event.text.value_or(QString()),
                              .tool = event.name});
        return {.appendedFrom = m_rows.size() - 1};
    }
    case AgentEvent::Kind::result: {
        if (!event.id)
            return {};
        const auto found = m_toolRows.constFind(*event.id);
        if (found == m_toolRows.cend())
            return {};
        ChatRow& row = m_rows[*found];
        // A later result for the same call replaces the earlier one.
        row.output = event.text;
        row.failed = event.failed.value_or(false);
        return {.changed = *found};
    }
    case AgentEvent::Kind::answered: {
        // Only a refusal marks the row; an approval leaves it as it is.
        if (event.approval != Approval::deny || !event.request)
            return {};
        const auto row = m_requestRows.constFind(*event.request);
        if (row == m_requestRows.cend())
            return {};
        const auto found = m_toolRows.constFind(*row);
        if (found == m_toolRows.cend())
            return {};
        m_rows[*found].denied = true;
        return {.changed = *found};
    }
    case AgentEvent::Kind::status:
        return {};
    }
    return {};
}

std::optional<QString> ChatRows::firstNewReply(const QList<ChatRow>& rows, const std::optional<QString>& seen)
{
    if (!seen || rows.isEmpty())
        return std::nullopt;
    // Finds `seen` from the end, then looks forward for the earliest reply: with replies 1, 3 and
    // 4 and `seen` 1, the answer is 3.
    for (qsizetype index = rows.size() - 1; index >= 0; --index) {
        if (rows[index].id != *seen)
            continue;
        for (qsizetype next = index + 1; next < rows.size(); ++next)
            if (rows[next].kind == ChatRow::Kind::claude)
                return rows[next].id;
        return std::nullopt;
    }
    return std::nullopt;
}
