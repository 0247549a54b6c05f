/*
 * Asks the language source for completions and keeps the list the popup shows. An answer is ranked
 * in the background, adopted if its request is still current, and narrowed by refilter() to the
 * typed prefix, which fills the popup or closes it. Rankings and resolved items refer to items by
 * their index in the shown list, while the popup counts rows; order() leads from one to the other.
 * The selected item is resolved after a short pause. Requests and timers are dropped on closing.
 */
#include "editor/completion_list.h"

#include "code/assist/language_assist.h"
#include "editor/assist_host.h"
#include "editor/completion_popup.h"
#include "editor/editor_buffer.h"
#include "platform/background_work.h"

#include <QPointer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto resolvePause = 100ms;

// Each call pushes the timeout back, so a burst of calls ends in one timeout.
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
    // A request sent now takes the place of both the one waiting on the pause and the one under
    // way.
    m_typingPause.stop();
    m_request.cancel();
    const qsizetype at = m_assist.caret();
    // The start of the word is fixed when asking. The caret may move on before the answer comes,
    // and the prefix is then read from here up to it.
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
            // A selection, or a caret now before the word, means the answer no longer fits the
            // place it was asked for.
            if (!answer || !selection.isEmpty() || selection.position < start)
                return;
            const bool isIncomplete = answer->isIncomplete;
            runInBackground(
                guard,
                [items = std::move(answer->items), prefix = guard->typedPrefix(start).value_or(QString())] {
                    return prepare(std::move(items), std::move(prefix));
                },
                [guard, generation, start, asked, isIncomplete,
                 answered = std::move(answered)](Prepared prepared) mutable {
                    // Another request may have gone out while the ranking ran, so the number is
                    // checked a second time.
                    if (!guard->m_request.isCurrent(generation))
                        return;
                    guard->m_asked.list = std::move(answered);
                    prepared.isIncomplete = isIncomplete;
                    guard->adopt(std::move(prepared), start);
                    // More may have been typed since the prefix was taken for ranking; this brings
                    // the adopted list up to the caret.
                    guard->refilter(asked);
                });
        }));
}

// Runs in the background, so it works on its arguments alone and touches no member. The keys are
// made before the items are moved out.
CompletionList::Prepared CompletionList::prepare(QList<CompletionItem> items, QString prefix)
{
    CompletionRanking::Keys keys = CompletionRanking::Keys::of(items);
    CompletionRanking::Ranking ranking = CompletionRanking::rankCompletions(keys, prefix);
    return {
        std::move(items), std::move(keys), {std::move(prefix), std::move(ranking.matches), std::move(ranking.order)}};
}

void CompletionList::adopt(Prepared prepared, qsizetype start)
{
    // The list it replaces may be as long; it is let go of on the pool.
    dropInBackground(std::exchange(m_shown, {}));
    m_shown.items = std::move(prepared.items);
    m_shown.keys = std::move(prepared.keys);
    // The first entry of the stack that refilter() grows and shrinks.
    m_shown.ranked = {std::move(prepared.ranked)};
    m_shown.start = start;
    m_shown.isIncomplete = prepared.isIncomplete;
    // These are kept by index in the old list and would stand for the wrong items in the new one.
    m_resolving.resolved.clear();
}

std::optional<QString> CompletionList::typedPrefix(qsizetype start) const
{
    const QString& text = m_assist.text();
    const qsizetype at = m_assist.caret();
    // No prefix when the caret has gone before the start or lies past the text; at the start
    // itself it is an empty string, which still counts as one.
    if (at < start || at > text.size())
        return std::nullopt;
    return text.sliced(start, at - start);
}

// The reference points into the last ranking, so it must not be used after the stack has changed.
const QList<qsizetype>& CompletionList::ShownList::order() const
{
    static const QList<qsizetype> none;
    return ranked.isEmpty() ? none : ranked.last().order;
}

void CompletionList::refilter(Asked asked)
{
    const std::optional<QString> typed = typedPrefix(m_shown.start);
    if (!typed || std::ranges::any_of(*typed, [](QChar unit) { return unit.isSpace(); }))
        return close();
    const QString& prefix = *typed;
    QList<Ranked>& ranked = m_shown.ranked;
    // Each entry's prefix extends the one below it. With entries for "f" and "fo", going back to
    // "f" drops "fo" and needs no new ranking; typing on to "fa" then hands the matches of "f" to
    // the ranking. With no entry left, it is handed none.
    while (!ranked.isEmpty() && !prefix.startsWith(ranked.last().prefix))
        ranked.removeLast();
    if (ranked.isEmpty() || ranked.last().prefix != prefix) {
        CompletionRanking::Ranking ranking = CompletionRanking::rankCompletions(
            m_shown.keys, prefix, ranked.isEmpty() ? nullptr : &ranked.last().matches);
        ranked.append({prefix, std::move(ranking.matches), std::move(ranking.order)});
    }
    const QList<qsizetype>& order = m_shown.order();
    const QList<CompletionItem>& items = m_shown.items;
    if (order.isEmpty())
        return close();
    // When the only match is already typed in full, there is nothing left to offer while typing. A
    // snippet stays, as its text is not simply what was typed.
    if (asked == Asked::byTyping && order.size() == 1) {
        const CompletionItem& only = items[order.first()];
        if (only.filterText.value_or(only.label) == prefix && !only.isSnippet)
            return close();
    }
    int row = 0;
    // The source's preselected item counts only until something is typed; from then on the best
    // ranked row is selected.
    if (prefix.isEmpty()) {
        const auto preselected = std::ranges::find_if(order, [&](qsizetype i) { return items[i].preselect; });
        if (preselected != order.cend())
            row = int(std::distance(order.cbegin(), preselected));
    }
    QList<CompletionItem> shown;
    shown.reserve(order.size());
    // Items resolved earlier stand in for the plain ones, so their details survive a change of the
    // prefix.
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
    const QList<qsizetype>& order = m_shown.order();
    if (row < 0 || row >= order.size() || m_resolving.resolved.contains(order[row]))
        return;
    m_resolving.request.cancel();
    // The item's index is kept, not its row, since rows shift when the prefix changes during the
    // pause or the request.
    m_resolving.index = order[row];
    // Running through the rows asks only for the one where the selection rests.
    restart(m_resolving.pause, resolvePause);
}

void CompletionList::askResolve()
{
    LanguageAssist* source = m_assist.activeSource();
    const qsizetype index = m_resolving.index;
    // By the time the pause ends, the list may have been emptied or replaced by a shorter one.
    if (!source || index >= m_shown.items.size())
        return;
    const quint64 generation = m_resolving.request.next();
    QPointer guard(this);
    m_resolving.request.hold(source->resolve(m_shown.items[index], [guard, generation, index](CompletionItem item) {
        if (!guard || !guard->m_resolving.request.isCurrent(generation) || guard->m_popup->isHidden())
            return;
        const int selected = guard->m_popup->selected();
        const QList<qsizetype>& order = guard->m_shown.order();
        if (selected < 0 || selected >= order.size())
            return;
        guard->m_resolving.resolved.insert(index, item);
        // The row is looked up anew. An item filtered out meanwhile has none, but stays resolved
        // for when it shows again.
        if (const qsizetype row = order.indexOf(index); row >= 0)
            guard->m_popup->replace(int(row), item);
        guard->m_assist.place(*guard->m_popup, guard->m_shown.start, AssistHost::Side::below);
    }));
}

std::optional<CompletionList::Chosen> CompletionList::chosen(int row) const
{
    const QList<qsizetype>& order = m_shown.order();
    if (row < 0 || row >= order.size())
        return std::nullopt;
    const qsizetype index = order[row];
    // Says whether the item is the resolved one, so that the caller can tell. Without a noted text
    // from the time of asking, the present text with no changes stands in.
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
    dropInBackground(std::exchange(m_shown, {}));
    // A list that opens again takes both anew; until then they stand.
    m_shown.start = start;
    m_shown.isIncomplete = incomplete;
    // The accepted entry is left alone, so noteChange() goes on recording for it after the list
    // has closed.
    m_asked.request.reset();
    m_asked.list.reset();
}

void CompletionList::noteChange(TextRange range, qsizetype inserted)
{
    // Each noted text was taken at its own moment, so each keeps its own run of changes, in the
    // order they came.
    for (std::optional<CompletionEdit::Asked>* asked : {&m_asked.request, &m_asked.list, &m_asked.accepted}) {
        if (*asked)
            (*asked)->since.append({range, inserted});
    }
}

// Drops the requests alone: unlike close(), it leaves the popup, the list and both pauses as they
// are.
void CompletionList::cancel()
{
    m_request.cancel();
    m_resolving.request.cancel();
}
