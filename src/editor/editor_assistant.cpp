#include "editor/editor_assistant.h"

#include "code/assist/language_assist.h"
#include "editor/card_text.h"
#include "editor/completion_popup.h"
#include "editor/diff_editor_view.h"
#include "editor/info_popup.h"
#include "editor/unified_text_view.h"
#include "lsp/call_template.h"
#include "lsp/completion_edit.h"
#include "lsp/completion_ranking.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto newListPause = 150ms;
constexpr auto incompleteListPause = 60ms;
constexpr auto resolvePause = 100ms;
constexpr auto selectionSignaturePause = 80ms;
constexpr auto hoverPause = 500ms;
// Where the list draws its labels (4 + 22 + 4), so they start under the word.
constexpr int listLabelIndent = 30;
constexpr qsizetype hoverLimit = 2000;

void restart(QTimer& timer, std::chrono::milliseconds delay)
{
    timer.stop();
    timer.start(delay);
}

} // namespace

EditorAssistant::EditorAssistant(DiffEditorView& host, UnifiedTextView& text, const DiffEditorStyle& style,
                                 Source source)
    : m_host(host), m_text(text), m_source(std::move(source)), m_style(style), m_list(new CompletionPopup(&host)),
      m_signature(new InfoPopup(&host)), m_hoverCard(new InfoPopup(&host))
{
    openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    for (QWidget* popup : popups())
        popup->hide();
    QPointer guard(this);
    m_list->onAccept = [guard](int row) {
        if (guard)
            guard->accept(row);
    };
    m_list->onSelect = [guard](int) {
        if (guard)
            guard->resolveSelected();
    };
    setStyle(style);
    for (QTimer* timer : {&m_typingPause, &m_resolvePause, &m_signaturePause, &m_hoverPause})
        timer->setSingleShot(true);
    connect(&m_typingPause, &QTimer::timeout, this, [this] { requestCompletion(std::nullopt, Asked::byTyping); });
    connect(&m_hoverPause, &QTimer::timeout, this, &EditorAssistant::askHover);
    connect(&m_resolvePause, &QTimer::timeout, this, &EditorAssistant::askResolve);
    connect(&m_signaturePause, &QTimer::timeout, this, [this] { askSignature(m_pausedTrigger, Retrigger::yes); });
    m_text.installEventFilter(this);
    m_text.viewport()->installEventFilter(this);
    m_text.viewport()->setMouseTracking(true);
}

EditorAssistant::~EditorAssistant()
{
    ++m_completionGeneration;
    ++m_resolveGeneration;
    ++m_signatureGeneration;
    ++m_hoverGeneration;
    for (const LSPRequest& request : {m_completionRequest, m_resolving, m_signatureRequest, m_hoverRequest})
        request.cancel();
}

void EditorAssistant::setStyle(const DiffEditorStyle& style)
{
    m_style = style;
    m_list->setStyle(style);
    m_signature->apply(style);
    m_hoverCard->apply(style);
}

LanguageAssist* EditorAssistant::activeSource() const
{
    LanguageAssist* source = m_source ? m_source() : nullptr;
    return source && source->isReady() && m_text.isEditable() ? source : nullptr;
}

Hyphens EditorAssistant::hyphens() const
{
    const LanguageAssist* source = m_source ? m_source() : nullptr;
    return source ? source->hyphens() : Hyphens::split;
}

qsizetype EditorAssistant::caret() const
{
    return m_text.buffer().selection().start();
}

bool EditorAssistant::handleKey(QKeyEvent* event)
{
    hideHover();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Space) {
        requestCompletion(std::nullopt, Asked::explicitly);
        return true;
    }
    if (m_list->isHidden() || (modifiers & ~Qt::ShiftModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (modifiers != Qt::NoModifier)
            return false;
        accept(m_list->selected());
        return true;
    case Qt::Key_Escape:
        closeList();
        return true;
    case Qt::Key_Up:
        m_list->move(-1);
        return true;
    case Qt::Key_Down:
        m_list->move(1);
        return true;
    case Qt::Key_PageUp:
        m_list->move(-10);
        return true;
    case Qt::Key_PageDown:
        m_list->move(10);
        return true;
    default:
        return false;
    }
}

void EditorAssistant::textInserted(const QString& typed)
{
    LanguageAssist* source = activeSource();
    if (!source)
        return;
    const QString& text = m_text.text();
    if (source->completionTriggers().contains(typed)) {
        requestCompletion(typed, Asked::byTyping);
    } else if (typed.size() == 1 && CompletionRanking::isWordCharacter(typed.front().unicode(), hyphens())) {
        if (m_list->isHidden()) {
            const qsizetype start = CompletionRanking::wordStart(caret(), text, hyphens());
            if (start < caret() && !text.at(start).isNumber())
                scheduleCompletion(newListPause);
        } else if (m_listIsIncomplete) {
            scheduleCompletion(incompleteListPause);
        }
    } else {
        // A character that cannot continue a word ends the word: the pause
        // for it and a question already asked are dropped with the list, or
        // Return after "total;" would take an item the list opened with.
        closeList();
    }
    if (source->signatureTriggers().contains(typed))
        requestSignature(typed, m_signature->isHidden() ? Retrigger::no : Retrigger::yes, 0ms);
    else if (!m_signature->isHidden())
        requestSignature(source->signatureRetriggers().contains(typed) ? std::optional(typed) : std::nullopt,
                         Retrigger::yes, 0ms);
}

void EditorAssistant::scheduleCompletion(std::chrono::milliseconds delay)
{
    restart(m_typingPause, delay);
}

void EditorAssistant::requestCompletion(const std::optional<QString>& trigger, Asked asked)
{
    LanguageAssist* source = activeSource();
    if (!source)
        return;
    m_typingPause.stop();
    ++m_completionGeneration;
    m_completionRequest.cancel();
    const qsizetype at = caret();
    const qsizetype start = CompletionRanking::wordStart(at, m_text.text(), hyphens());
    const quint64 generation = ++m_completionGeneration;
    m_requestAsked = CompletionEdit::Asked{m_text.text(), {}};
    QPointer guard(this);
    m_completionRequest =
        source->completion(at, trigger, [guard, generation, start, asked](std::optional<CompletionItem::List> answer) {
            if (!guard || generation != guard->m_completionGeneration)
                return;
            std::optional<CompletionEdit::Asked> answered = std::exchange(guard->m_requestAsked, std::nullopt);
            const EditorBuffer::Selection selection = guard->m_text.buffer().selection();
            if (!answer || !selection.isEmpty() || selection.position < start)
                return;
            guard->m_listAsked = std::move(answered);
            guard->m_items = std::move(answer->items);
            guard->m_keys = CompletionRanking::Keys::of(guard->m_items);
            guard->m_rankedPrefix.reset();
            guard->m_resolved.clear();
            guard->m_listStart = start;
            guard->m_listIsIncomplete = answer->isIncomplete;
            guard->refilter(asked);
        });
}

void EditorAssistant::textDidChange()
{
    if (!m_applying && !m_list->isHidden())
        refilter(Asked::byTyping);
}

void EditorAssistant::refilter(Asked asked)
{
    const QString& text = m_text.text();
    const qsizetype at = caret();
    if (at < m_listStart || at > text.size())
        return closeList();
    const QStringView prefix = QStringView(text).sliced(m_listStart, at - m_listStart);
    if (std::ranges::any_of(prefix, [](QChar unit) { return unit.isSpace(); }))
        return closeList();
    const bool narrows = m_rankedPrefix && prefix.startsWith(*m_rankedPrefix);
    CompletionRanking::Ranking ranking =
        CompletionRanking::rankCompletions(m_keys, prefix, narrows ? &m_matches : nullptr);
    m_rankedPrefix = prefix.toString();
    m_matches = std::move(ranking.matches);
    m_shownOrder = std::move(ranking.order);
    if (m_shownOrder.isEmpty())
        return closeList();
    if (asked == Asked::byTyping && m_shownOrder.size() == 1) {
        const CompletionItem& only = m_items[m_shownOrder.first()];
        if (only.filterText.value_or(only.label) == prefix && !only.isSnippet)
            return closeList();
    }
    int row = 0;
    if (prefix.isEmpty()) {
        const auto preselected =
            std::ranges::find_if(std::as_const(m_shownOrder), [&](qsizetype i) { return m_items[i].preselect; });
        if (preselected != m_shownOrder.cend())
            row = int(std::distance(m_shownOrder.cbegin(), preselected));
    }
    QList<CompletionItem> shown;
    shown.reserve(m_shownOrder.size());
    for (const qsizetype i : m_shownOrder)
        shown.append(m_resolved.value(i, m_items[i]));
    m_list->show(shown, row);
    place(*m_list, m_listStart, Side::below);
    resolveSelected();
}

void EditorAssistant::resolveSelected()
{
    LanguageAssist* source = activeSource();
    if (!source || !source->resolvesCompletions())
        return;
    const int row = m_list->selected();
    if (row < 0 || row >= m_shownOrder.size() || m_resolved.contains(m_shownOrder[row]))
        return;
    ++m_resolveGeneration;
    m_resolving.cancel();
    m_resolveIndex = m_shownOrder[row];
    restart(m_resolvePause, resolvePause);
}

void EditorAssistant::askResolve()
{
    LanguageAssist* source = activeSource();
    const qsizetype index = m_resolveIndex;
    if (!source || index >= m_items.size())
        return;
    const quint64 generation = ++m_resolveGeneration;
    QPointer guard(this);
    m_resolving = source->resolve(m_items[index], [guard, generation, index](CompletionItem item) {
        if (!guard || generation != guard->m_resolveGeneration || guard->m_list->isHidden())
            return;
        const int selected = guard->m_list->selected();
        if (selected < 0 || selected >= guard->m_shownOrder.size())
            return;
        guard->m_resolved.insert(index, item);
        if (const qsizetype row = guard->m_shownOrder.indexOf(index); row >= 0)
            guard->m_list->replace(int(row), item);
        guard->place(*guard->m_list, guard->m_listStart, Side::below);
    });
}

void EditorAssistant::accept(int row)
{
    LanguageAssist* source = activeSource();
    if (row < 0 || row >= m_shownOrder.size() || !source)
        return closeList();
    const qsizetype index = m_shownOrder[row];
    const bool resolved = m_resolved.contains(index);
    const CompletionItem item = m_resolved.value(index, m_items[index]);
    const qsizetype start = m_listStart;
    CompletionEdit::Asked asked = m_listAsked.value_or(CompletionEdit::Asked{m_text.text(), {}});
    closeList();
    if (source->resolvesCompletions() && !resolved && item.additionalEdits.isEmpty()) {
        // The imports an item brings often come only with its details, so
        // they are asked for before it goes in.
        m_applying = true;
        m_acceptedAsked = std::move(asked);
        QPointer guard(this);
        source->resolve(item, [guard, start](CompletionItem full) {
            if (!guard)
                return;
            guard->m_applying = false;
            const std::optional<CompletionEdit::Asked> waited = std::exchange(guard->m_acceptedAsked, std::nullopt);
            if (waited)
                guard->apply(std::move(full), start, *waited);
        });
        return;
    }
    apply(item, start, asked);
}

void EditorAssistant::apply(CompletionItem item, qsizetype start, const CompletionEdit::Asked& asked)
{
    const QString text = m_text.text();
    const qsizetype at = caret();
    if (at < start || at > text.size())
        return;
    LanguageAssist* source = activeSource();
    if (source && source->completesCalls())
        item = CallTemplate::applied(item, text, start, at);
    const CompletionEdit edit = CompletionEdit::of(item, asked, text, start, at);
    const CompletionEdit::Combined combined = edit.combined(text);
    const qsizetype insertedAt = combined.insertedAt;
    const qsizetype insertedLength = edit.text.size();

    m_applying = true;
    std::optional<SnippetSession> session = SnippetSession::start(edit.stops, insertedAt, insertedLength);
    TextRange selected{insertedAt + insertedLength, 0};
    if (session) {
        selected = session->stops.first().range;
    } else if (const auto last = std::ranges::find(edit.stops, 0, &Snippet::Stop::index); last != edit.stops.cend()) {
        selected = {insertedAt + last->range.location, 0};
    }
    m_text.applyEdit(combined.change.range, combined.change.text, {selected.location, selected.end()},
                     tr("Completion"));
    setSnippet(std::move(session));
    select(selected);
    m_applying = false;

    if (source && edit.text.contains(u'(') && source->signatureTriggers().contains(u"("_s))
        requestSignature(u"("_s, Retrigger::no, 0ms);
}

void EditorAssistant::select(TextRange range)
{
    const bool wasApplying = std::exchange(m_applying, true);
    const qsizetype length = m_text.text().size();
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, length);
    m_text.select({from, to});
    m_text.ensureVisible(to);
    m_applying = wasApplying;
}

void EditorAssistant::closeList()
{
    ++m_completionGeneration;
    m_completionRequest.cancel();
    m_typingPause.stop();
    ++m_resolveGeneration;
    m_resolvePause.stop();
    m_resolving.cancel();
    m_list->hide();
    m_items.clear();
    m_keys = {};
    m_shownOrder.clear();
    m_rankedPrefix.reset();
    m_matches.clear();
    m_requestAsked.reset();
    m_listAsked.reset();
}

void EditorAssistant::hideSignature()
{
    ++m_signatureGeneration;
    m_signaturePause.stop();
    m_signatureRequest.cancel();
    m_signature->hide();
}

void EditorAssistant::hideHover()
{
    ++m_hoverGeneration;
    m_hoverPause.stop();
    m_hoverRequest.cancel();
    m_hoverRange.reset();
    m_hoverCard->hide();
}

void EditorAssistant::dismiss()
{
    closeList();
    hideSignature();
    hideHover();
}

bool EditorAssistant::cancel()
{
    if (!m_list->isHidden()) {
        closeList();
    } else if (!m_signature->isHidden()) {
        hideSignature();
    } else if (!m_hoverCard->isHidden()) {
        hideHover();
    } else if (m_snippet) {
        setSnippet(std::nullopt);
    } else {
        return false;
    }
    return true;
}

void EditorAssistant::selectionChanged()
{
    if (m_applying)
        return;
    const EditorBuffer::Selection selection = m_text.buffer().selection();
    if (m_snippet && (selection.start() < m_snippet->span.location || selection.end() > m_snippet->span.end()))
        setSnippet(std::nullopt);
    if (!m_list->isHidden() && (!selection.isEmpty() || selection.start() < m_listStart))
        closeList();
    if (!m_signature->isHidden())
        requestSignature(std::nullopt, Retrigger::yes, selectionSignaturePause);
}

void EditorAssistant::textWillChange(TextRange range, qsizetype inserted, Undoing undoing)
{
    if (undoing == Undoing::yes) {
        // An undo does not say what it changes, so a server's ranges cannot
        // follow it: the list it asked for goes, and an item waiting for its
        // details is dropped.
        m_acceptedAsked.reset();
        if (!m_applying)
            closeList();
    }
    for (std::optional<CompletionEdit::Asked>* asked : {&m_requestAsked, &m_listAsked, &m_acceptedAsked}) {
        if (*asked)
            (*asked)->since.append({range, inserted});
    }
    if (m_applying || !m_snippet)
        return;
    if (undoing == Undoing::yes)
        return setSnippet(std::nullopt);
    SnippetSession next = *m_snippet;
    setSnippet(next.noteEdit(range.location, range.length, inserted) ? std::optional(next) : std::nullopt);
}

void EditorAssistant::setSnippet(std::optional<SnippetSession> snippet)
{
    if (snippet == m_snippet)
        return;
    m_snippet = std::move(snippet);
    m_text.viewport()->update();
}

void EditorAssistant::scrolled()
{
    hideHover();
    if (!m_list->isHidden())
        place(*m_list, m_listStart, Side::below);
    if (!m_signature->isHidden())
        place(*m_signature, caret(), Side::above);
}

bool EditorAssistant::moveStop(Toward toward)
{
    if (!m_snippet)
        return false;
    SnippetSession next = *m_snippet;
    if (toward == Toward::next) {
        if (next.current + 1 >= next.stops.size()) {
            const qsizetype end = std::min(next.span.end(), m_text.text().size());
            setSnippet(std::nullopt);
            select({end, 0});
            return true;
        }
        ++next.current;
    } else {
        if (next.current == 0)
            return true;
        --next.current;
    }
    const Snippet::Stop stop = next.stops[next.current];
    setSnippet(next);
    select(stop.range);
    if (next.current == next.stops.size() - 1 && stop.range.length == 0)
        setSnippet(std::nullopt);
    if (!m_signature->isHidden())
        requestSignature(std::nullopt, Retrigger::yes, 0ms);
    return true;
}

QList<TextRange> EditorAssistant::placeholderRanges() const
{
    QList<TextRange> ranges;
    if (!m_snippet)
        return ranges;
    const TextRange current = m_snippet->stops[m_snippet->current].range;
    for (const Snippet::Stop& stop : m_snippet->stops) {
        if (stop.range.length > 0 && stop.range != current)
            ranges.append(stop.range);
    }
    return ranges;
}

void EditorAssistant::requestSignature(const std::optional<QString>& trigger, Retrigger retrigger,
                                       std::chrono::milliseconds delay)
{
    if (!activeSource())
        return;
    ++m_signatureGeneration;
    m_signatureRequest.cancel();
    m_signaturePause.stop();
    if (delay > 0ms) {
        // Only the selection asks after a pause, always as a retrigger.
        m_pausedTrigger = trigger;
        m_signaturePause.start(delay);
        return;
    }
    askSignature(trigger, retrigger);
}

void EditorAssistant::askSignature(const std::optional<QString>& trigger, Retrigger retrigger)
{
    LanguageAssist* source = activeSource();
    if (!source)
        return;
    const quint64 generation = ++m_signatureGeneration;
    QPointer guard(this);
    m_signatureRequest =
        source->signatureHelp(caret(), trigger, retrigger, [guard, generation](std::optional<SignatureHelp> help) {
            if (!guard || generation != guard->m_signatureGeneration)
                return;
            if (!help)
                return guard->hideSignature();
            guard->m_signature->setText(CardText::signature(*help, guard->m_style));
            guard->place(*guard->m_signature, guard->caret(), Side::above);
        });
}

void EditorAssistant::mouseMoved(QPointF point)
{
    if (m_hoverRange) {
        const std::optional<qsizetype> index = characterIndex(point);
        if (index && *index >= m_hoverRange->location && *index < m_hoverRange->end())
            return;
    }
    // The pointer may travel onto the card to click one of its links.
    const QPoint onHost = m_text.viewport()->mapTo(&m_host, point.toPoint());
    if (!m_hoverCard->isHidden() && m_hoverCard->geometry().contains(onHost))
        return;
    hideHover();
    if (!activeSource())
        return;
    m_hoverPoint = point;
    m_hoverPause.start(hoverPause);
}

void EditorAssistant::askHover()
{
    LanguageAssist* source = activeSource();
    if (!source)
        return;
    const std::optional<qsizetype> index = characterIndex(m_hoverPoint);
    if (!index)
        return;
    const QString& text = m_text.text();
    const qsizetype start = CompletionRanking::wordStart(*index, text, hyphens());
    qsizetype end = *index;
    while (end < text.size() && CompletionRanking::isWordCharacter(text.at(end).unicode(), hyphens()))
        ++end;
    if (start >= end)
        return;
    const quint64 generation = ++m_hoverGeneration;
    QPointer guard(this);
    m_hoverRequest = source->hover(*index, [guard, generation, start, end](std::optional<QString> hover) {
        if (!guard || generation != guard->m_hoverGeneration || !hover)
            return;
        guard->m_hoverRange = TextRange{start, end - start};
        guard->m_hoverCard->setText(CardText::render(*hover, guard->m_style, hoverLimit));
        guard->place(*guard->m_hoverCard, start, Side::above);
    });
}

std::optional<qsizetype> EditorAssistant::characterIndex(QPointF point) const
{
    const QPointF content = point + m_text.scrollOrigin();
    const EditorBuffer& buffer = m_text.buffer();
    const qsizetype block = m_host.blockAtY(content.y());
    if (content.y() < m_host.blockTop(block) || content.y() >= m_host.blockBottom(block))
        return std::nullopt;
    qsizetype at = m_text.offsetAt(content);
    if (at > buffer.blockStart(block) && m_text.xOfOffset(at) > content.x())
        --at;
    if (at >= buffer.blockEnd(block))
        return std::nullopt;
    const qsizetype next = at + (buffer.text().at(at).isHighSurrogate() ? 2 : 1);
    const double left = m_text.xOfOffset(at);
    // The last character of a wrapped row ends on its own row, where the
    // offset after it starts the next.
    const double right = m_text.topOfOffset(next) == m_text.topOfOffset(at)
                             ? m_text.xOfOffset(next)
                             : left + QFontMetricsF(m_style.font).horizontalAdvance(buffer.text().mid(at, next - at));
    if (content.x() < left - 1 || content.x() > right + 1)
        return std::nullopt;
    return at;
}

bool EditorAssistant::goToDefinition(QPointF point)
{
    LanguageAssist* source = activeSource();
    if (!source)
        return false;
    const std::optional<qsizetype> index = characterIndex(point);
    if (!index)
        return false;
    hideHover();
    source->definition(*index, [](bool) {});
    return true;
}

bool EditorAssistant::clickedLink(QPointF viewportPoint)
{
    const QPoint onHost = m_text.viewport()->mapTo(&m_host, viewportPoint.toPoint());
    for (InfoPopup* card : {m_hoverCard, m_signature}) {
        if (card->isHidden() || !card->geometry().contains(onHost))
            continue;
        if (const std::optional<QUrl> link = card->linkAt(onHost - card->pos()); link && CardText::opens(*link)) {
            openLink(*link);
            return true;
        }
    }
    return false;
}

void EditorAssistant::place(QWidget& popup, qsizetype location, Side side)
{
    const EditorBuffer& buffer = m_text.buffer();
    location = std::clamp<qsizetype>(location, 0, buffer.text().size());
    const QPointF origin = m_text.scrollOrigin();
    const QPointF inViewport(m_text.xOfOffset(location) - origin.x(), m_text.topOfOffset(location) - origin.y());
    const QPointF topLeft = QPointF(m_text.viewport()->mapTo(&m_host, QPoint(0, 0))) + inViewport;
    const QRectF anchor(topLeft, QSizeF(1, m_style.lineHeight));
    const QRect visible(m_text.viewport()->mapTo(&m_host, QPoint(0, 0)), m_text.viewport()->size());
    if (anchor.bottom() < visible.top() || anchor.top() > visible.bottom()) {
        popup.hide();
        return;
    }
    const QSize size = &popup == m_list ? m_list->fittingSize() : static_cast<InfoPopup&>(popup).fittingSize();
    const double below = anchor.bottom() + 2;
    const double above = anchor.top() - 2 - size.height();
    double y = 0;
    if (side == Side::above)
        y = above < 0 ? below : above;
    else
        y = below + size.height() > m_host.height() && above >= 0 ? above : below;
    double x = anchor.left() - (&popup == m_list ? listLabelIndent : 0);
    x = std::min(std::max(double(m_host.width() - size.width() - 18), 4.0), std::max(x, 4.0));
    popup.setGeometry(QRect(QPoint(int(std::floor(x)), int(std::floor(y))), size));
    popup.show();
    raisePopups();
}

QList<QWidget*> EditorAssistant::popups() const
{
    return {m_list, m_signature, m_hoverCard};
}

void EditorAssistant::raisePopups()
{
    for (QWidget* popup : popups())
        popup->raise();
}

bool EditorAssistant::takesKey(const QKeyEvent* event) const
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Space)
        return true;
    const bool plain = modifiers == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return plain && !m_list->isHidden();
    case Qt::Key_Tab:
        return plain && (!m_list->isHidden() || m_snippet);
    case Qt::Key_Backtab:
        return m_snippet.has_value();
    case Qt::Key_Escape:
        // With nothing open a window's own Escape goes first.
        return plain && (!m_list->isHidden() || !m_signature->isHidden() || !m_hoverCard->isHidden() || m_snippet);
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && !m_list->isHidden();
    default:
        return false;
    }
}

bool EditorAssistant::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_text) {
        // Keys the assistant would take go to the text rather than to a
        // shortcut of the window.
        if (event->type() == QEvent::ShortcutOverride && takesKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            dismiss();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (handleKey(key))
                return true;
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
                return cancel() || activeSource();
            if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
                return moveStop(Toward::next);
            if (key->key() == Qt::Key_Backtab)
                return moveStop(Toward::previous);
        }
        return false;
    }
    if (watched != m_text.viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            mouseMoved(mouse->position());
        return false;
    }
    case QEvent::Leave:
        hideHover();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (clickedLink(mouse->position()))
            return true;
        const Qt::KeyboardModifiers modifiers = mouse->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ControlModifier && goToDefinition(mouse->position()))
            return true;
        dismiss();
        return false;
    }
    default:
        return false;
    }
}
