#include "editor/completion_list.h"

#include "code/assist/language_assist.h"
#include "editor/assist_host.h"
#include "editor/completion_popup.h"
#include "editor/editor_buffer.h"

#include <QPointer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto resolvePause = 100ms;

void restart(QTimer& timer, std::chrono::milliseconds delay)
{
    timer.stop();
    timer.start(delay);
}

} // namespace

CompletionList::CompletionList(QWidget& parent, AssistHost& assist, const EditorBuffer& buffer)
    : m_assist(assist), m_buffer(buffer), m_popup(new CompletionPopup(&parent))
{
    m_popup->hide();
    QPointer guard(this);
    m_popup->onSelect = [guard](int) {
        if (guard)
            guard->resolveSelected();
    };
    for (QTimer* timer : {&m_typingPause, &m_resolving.pause})
        timer->setSingleShot(true);
    connect(&m_typingPause, &QTimer::timeout, this, [this] { request(std::nullopt, Asked::byTyping); });
    connect(&m_resolving.pause, &QTimer::timeout, this, &CompletionList::askResolve);
}

bool CompletionList::isOpen() const
{
    return !m_popup->isHidden();
}

void CompletionList::schedule(std::chrono::milliseconds delay)
{
    restart(m_typingPause, delay);
}

void CompletionList::request(const std::optional<QString>& trigger, Asked asked)
{
    LanguageAssist* source = m_assist.activeSource();
    if (!source)
        return;
    m_typingPause.stop();
    m_request.cancel();
    const qsizetype at = m_assist.caret();
    const qsizetype start = CompletionRanking::wordStart(at, m_assist.text(), m_assist.hyphens());
    const quint64 generation = m_request.next();
    m_asked.request = CompletionEdit::Asked{m_assist.text(), {}};
    QPointer guard(this);
    m_request.hold(
        source->completion(at, trigger, [guard, generation, start, asked](std::optional<CompletionItem::List> answer) {
            if (!guard || !guard->m_request.isCurrent(generation))
                return;
            std::optional<CompletionEdit::Asked> answered = std::exchange(guard->m_asked.request, std::nullopt);
            const EditorBuffer::Selection selection = guard->m_buffer.selection();
            if (!answer || !selection.isEmpty() || selection.position < start)
                return;
            guard->m_asked.list = std::move(answered);
            ShownList& shown = guard->m_shown;
            shown.items = std::move(answer->items);
            shown.keys = CompletionRanking::Keys::of(shown.items);
            shown.rankedPrefix.reset();
            guard->m_resolving.resolved.clear();
            shown.start = start;
            shown.isIncomplete = answer->isIncomplete;
            guard->refilter(asked);
        }));
}

void CompletionList::refilter(Asked asked)
{
    const QString& text = m_assist.text();
    const qsizetype at = m_assist.caret();
    if (at < m_shown.start || at > text.size())
        return close();
    const QStringView prefix = QStringView(text).sliced(m_shown.start, at - m_shown.start);
    if (std::ranges::any_of(prefix, [](QChar unit) { return unit.isSpace(); }))
        return close();
    const bool narrows = m_shown.rankedPrefix && prefix.startsWith(*m_shown.rankedPrefix);
    CompletionRanking::Ranking ranking =
        CompletionRanking::rankCompletions(m_shown.keys, prefix, narrows ? &m_shown.matches : nullptr);
    m_shown.rankedPrefix = prefix.toString();
    m_shown.matches = std::move(ranking.matches);
    m_shown.order = std::move(ranking.order);
    const QList<qsizetype>& order = m_shown.order;
    const QList<CompletionItem>& items = m_shown.items;
    if (order.isEmpty())
        return close();
    if (asked == Asked::byTyping && order.size() == 1) {
        const CompletionItem& only = items[order.first()];
        if (only.filterText.value_or(only.label) == prefix && !only.isSnippet)
            return close();
    }
    int row = 0;
    if (prefix.isEmpty()) {
        const auto preselected = std::ranges::find_if(order, [&](qsizetype i) { return items[i].preselect; });
        if (preselected != order.cend())
            row = int(std::distance(order.cbegin(), preselected));
    }
    QList<CompletionItem> shown;
    shown.reserve(order.size());
    for (const qsizetype i : order)
        shown.append(m_resolving.resolved.value(i, items[i]));
    m_popup->show(shown, row);
    m_assist.place(*m_popup, m_shown.start, AssistHost::Side::below);
    resolveSelected();
}

void CompletionList::resolveSelected()
{
    LanguageAssist* source = m_assist.activeSource();
    if (!source || !source->resolvesCompletions())
        return;
    const int row = m_popup->selected();
    if (row < 0 || row >= m_shown.order.size() || m_resolving.resolved.contains(m_shown.order[row]))
        return;
    m_resolving.request.cancel();
    m_resolving.index = m_shown.order[row];
    restart(m_resolving.pause, resolvePause);
}

void CompletionList::askResolve()
{
    LanguageAssist* source = m_assist.activeSource();
    const qsizetype index = m_resolving.index;
    if (!source || index >= m_shown.items.size())
        return;
    const quint64 generation = m_resolving.request.next();
    QPointer guard(this);
    m_resolving.request.hold(source->resolve(m_shown.items[index], [guard, generation, index](CompletionItem item) {
        if (!guard || !guard->m_resolving.request.isCurrent(generation) || guard->m_popup->isHidden())
            return;
        const int selected = guard->m_popup->selected();
        const QList<qsizetype>& order = guard->m_shown.order;
        if (selected < 0 || selected >= order.size())
            return;
        guard->m_resolving.resolved.insert(index, item);
        if (const qsizetype row = order.indexOf(index); row >= 0)
            guard->m_popup->replace(int(row), item);
        guard->m_assist.place(*guard->m_popup, guard->m_shown.start, AssistHost::Side::below);
    }));
}

std::optional<CompletionList::Chosen> CompletionList::chosen(int row) const
{
    if (row < 0 || row >= m_shown.order.size())
        return std::nullopt;
    const qsizetype index = m_shown.order[row];
    return Chosen{m_resolving.resolved.value(index, m_shown.items[index]), m_resolving.resolved.contains(index),
                  m_shown.start, m_asked.list.value_or(CompletionEdit::Asked{m_assist.text(), {}})};
}

void CompletionList::close()
{
    m_request.cancel();
    m_typingPause.stop();
    m_resolving.pause.stop();
    m_resolving.request.cancel();
    m_popup->hide();
    const qsizetype start = m_shown.start;
    const bool incomplete = m_shown.isIncomplete;
    m_shown = {};
    // A list that opens again takes both anew; until then they stand.
    m_shown.start = start;
    m_shown.isIncomplete = incomplete;
    m_asked.request.reset();
    m_asked.list.reset();
}

void CompletionList::noteChange(TextRange range, qsizetype inserted)
{
    for (std::optional<CompletionEdit::Asked>* asked : {&m_asked.request, &m_asked.list, &m_asked.accepted}) {
        if (*asked)
            (*asked)->since.append({range, inserted});
    }
}

void CompletionList::cancel()
{
    m_request.cancel();
    m_resolving.request.cancel();
}
