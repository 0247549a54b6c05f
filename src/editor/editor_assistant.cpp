#include "editor/editor_assistant.h"

#include "code/assist/language_assist.h"
#include "editor/assisted_text.h"
#include "editor/card_text.h"
#include "editor/completion_popup.h"
#include "editor/diff_blocks.h"
#include "editor/info_popup.h"
#include "lsp/call_template.h"
#include "lsp/completion_edit.h"
#include "lsp/completion_ranking.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto newListPause = 150ms;
constexpr auto incompleteListPause = 60ms;
constexpr auto selectionSignaturePause = 80ms;
// Where the list draws its labels (4 + 22 + 4), so they start under the word.
constexpr int listLabelIndent = 30;

} // namespace

EditorAssistant::EditorAssistant(QWidget& host, AssistedText& text, const DiffEditorStyle& style, Source source)
    : m_host(host), m_text(text), m_source(std::move(source)), m_style(style), m_completion(host, *this, text.buffer()),
      m_signature(host, *this, m_style), m_hover(host, *this, m_style)
{
    openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    for (QWidget* popup : popups())
        popup->hide();
    QPointer guard(this);
    m_completion.popup().onAccept = [guard](int row) {
        if (guard)
            guard->accept(row);
    };
    setStyle(style);
    m_text.textWidget().installEventFilter(this);
    m_text.textViewport().installEventFilter(this);
    m_text.textViewport().setMouseTracking(true);
}

EditorAssistant::~EditorAssistant()
{
    m_completion.cancel();
    m_signature.cancel();
    m_hover.cancel();
}

void EditorAssistant::setStyle(const DiffEditorStyle& style)
{
    m_style = style;
    m_completion.popup().setStyle(style);
    m_signature.card().apply(style);
    m_hover.card().apply(style);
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

const QString& EditorAssistant::text() const
{
    return m_text.text();
}

qsizetype EditorAssistant::caret() const
{
    return m_text.buffer().selection().start();
}

bool EditorAssistant::handleKey(QKeyEvent* event)
{
    m_hover.hide();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Space) {
        requestCompletion(std::nullopt, Asked::explicitly);
        return true;
    }
    if (!m_completion.isOpen() || (modifiers & ~Qt::ShiftModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (modifiers != Qt::NoModifier)
            return false;
        accept(m_completion.popup().selected());
        return true;
    case Qt::Key_Escape:
        closeList();
        return true;
    case Qt::Key_Up:
        m_completion.popup().move(-1);
        return true;
    case Qt::Key_Down:
        m_completion.popup().move(1);
        return true;
    case Qt::Key_PageUp:
        m_completion.popup().move(-10);
        return true;
    case Qt::Key_PageDown:
        m_completion.popup().move(10);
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
        if (!m_completion.isOpen()) {
            const qsizetype start = CompletionRanking::wordStart(caret(), text, hyphens());
            if (start < caret() && !text.at(start).isNumber())
                m_completion.schedule(newListPause);
        } else if (m_completion.isIncomplete()) {
            m_completion.schedule(incompleteListPause);
        }
    } else {
        // A character that cannot continue a word ends the word: the pause
        // for it and a question already asked are dropped with the list, or
        // Return after "total;" would take an item the list opened with.
        closeList();
    }
    if (source->signatureTriggers().contains(typed))
        m_signature.request(typed, m_signature.isShown() ? Retrigger::yes : Retrigger::no, 0ms);
    else if (m_signature.isShown())
        m_signature.request(source->signatureRetriggers().contains(typed) ? std::optional(typed) : std::nullopt,
                            Retrigger::yes, 0ms);
}

void EditorAssistant::requestCompletion(const std::optional<QString>& trigger, Asked asked)
{
    m_completion.request(trigger, asked);
}

void EditorAssistant::textDidChange()
{
    if (!m_applying && m_completion.isOpen())
        m_completion.refilter(Asked::byTyping);
}

void EditorAssistant::accept(int row)
{
    LanguageAssist* source = activeSource();
    std::optional<CompletionList::Chosen> chosen = m_completion.chosen(row);
    if (!chosen || !source)
        return closeList();
    const bool resolved = chosen->resolved;
    const CompletionItem item = std::move(chosen->item);
    const qsizetype start = chosen->start;
    CompletionEdit::Asked asked = std::move(chosen->asked);
    closeList();
    if (source->resolvesCompletions() && !resolved && item.additionalEdits.isEmpty()) {
        // The imports an item brings often come only with its details, so
        // they are asked for before it goes in.
        m_applying = true;
        m_completion.wait(std::move(asked));
        QPointer guard(this);
        source->resolve(item, [guard, start](CompletionItem full) {
            if (!guard)
                return;
            guard->m_applying = false;
            const std::optional<CompletionEdit::Asked> waited = guard->m_completion.takeWaiting();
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
        m_signature.request(u"("_s, Retrigger::no, 0ms);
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

void EditorAssistant::dismiss()
{
    closeList();
    m_signature.hide();
    m_hover.hide();
}

bool EditorAssistant::cancel()
{
    if (m_completion.isOpen()) {
        closeList();
    } else if (m_signature.isShown()) {
        m_signature.hide();
    } else if (!m_hover.card().isHidden()) {
        m_hover.hide();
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
    if (m_completion.isOpen() && (!selection.isEmpty() || selection.start() < m_completion.start()))
        closeList();
    if (m_signature.isShown())
        m_signature.request(std::nullopt, Retrigger::yes, selectionSignaturePause);
}

void EditorAssistant::textWillChange(TextRange range, qsizetype inserted, Undoing undoing)
{
    if (undoing == Undoing::yes) {
        // An undo does not say what it changes, so a server's ranges cannot
        // follow it: the list it asked for goes, and an item waiting for its
        // details is dropped.
        m_completion.dropWaiting();
        if (!m_applying)
            closeList();
    }
    m_completion.noteChange(range, inserted);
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
    m_text.textViewport().update();
}

void EditorAssistant::scrolled()
{
    m_hover.hide();
    if (m_completion.isOpen())
        place(m_completion.popup(), m_completion.start(), Side::below);
    if (m_signature.isShown())
        place(m_signature.card(), caret(), Side::above);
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
    if (m_signature.isShown())
        m_signature.request(std::nullopt, Retrigger::yes, 0ms);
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

void EditorAssistant::mouseMoved(QPointF point)
{
    m_hover.pointerMoved(point, m_text.textViewport().mapTo(&m_host, point.toPoint()));
}

std::optional<qsizetype> EditorAssistant::characterIndex(QPointF point) const
{
    const QPointF content = point + m_text.scrollOrigin();
    const EditorBuffer& buffer = m_text.buffer();
    const DiffBlocks& blocks = m_text.blocks();
    const qsizetype block = blocks.blockAtY(content.y());
    if (content.y() < blocks.blockTop(block) || content.y() >= blocks.blockBottom(block))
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
    m_hover.hide();
    source->definition(*index, [](bool) {});
    return true;
}

bool EditorAssistant::clickedLink(QPointF viewportPoint)
{
    const QPoint onHost = m_text.textViewport().mapTo(&m_host, viewportPoint.toPoint());
    for (InfoPopup* card : {&m_hover.card(), &m_signature.card()}) {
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
    const QPointF topLeft = QPointF(m_text.textViewport().mapTo(&m_host, QPoint(0, 0))) + inViewport;
    const QRectF anchor(topLeft, QSizeF(1, m_style.lineHeight));
    const QRect visible(m_text.textViewport().mapTo(&m_host, QPoint(0, 0)), m_text.textViewport().size());
    if (anchor.bottom() < visible.top() || anchor.top() > visible.bottom()) {
        popup.hide();
        return;
    }
    CompletionPopup& list = m_completion.popup();
    const int leftEdge = 4;
    const int rightEdge = m_host.width() - 18;
    // The list stays at the word; its details card takes the side with room.
    double x = anchor.left();
    if (&popup == &list) {
        x = std::max(x - listLabelIndent, double(leftEdge));
        list.arrangeDetail({.x = int(std::floor(x)),
                            .left = leftEdge,
                            .right = rightEdge,
                            .below = int(m_host.height() - anchor.bottom() - 2)});
        x -= list.listLeft();
    }
    const QSize size = &popup == &list ? list.fittingSize() : static_cast<InfoPopup&>(popup).fittingSize();
    const double below = anchor.bottom() + 2;
    const double above = anchor.top() - 2 - size.height();
    double y = 0;
    if (side == Side::above)
        y = above < 0 ? below : above;
    else
        y = below + size.height() > m_host.height() && above >= 0 ? above : below;
    x = std::min(double(std::max(rightEdge - size.width(), leftEdge)), std::max(x, double(leftEdge)));
    popup.setGeometry(QRect(QPoint(int(std::floor(x)), int(std::floor(y))), size));
    popup.show();
    raisePopups();
}

QList<QWidget*> EditorAssistant::popups() const
{
    return {&m_completion.popup(), &m_signature.card(), &m_hover.card()};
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
        return plain && m_completion.isOpen();
    case Qt::Key_Tab:
        return plain && (m_completion.isOpen() || m_snippet);
    case Qt::Key_Backtab:
        return m_snippet.has_value();
    case Qt::Key_Escape:
        // With nothing open a window's own Escape goes first.
        return plain && (m_completion.isOpen() || m_signature.isShown() || !m_hover.card().isHidden() || m_snippet);
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && m_completion.isOpen();
    default:
        return false;
    }
}

bool EditorAssistant::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_text.textWidget()) {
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
    if (watched != &m_text.textViewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            mouseMoved(mouse->position());
        return false;
    }
    case QEvent::Leave:
        m_hover.hide();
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

#include "moc_editor_assistant.cpp"
