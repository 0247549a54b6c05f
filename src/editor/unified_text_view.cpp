/*
 * Shows and edits a buffer in a scroll area whose scroll bar values are content coordinates in
 * pixels. Keys, clicks and input methods come in as Qt events and pass to the caret motion and
 * typing rules, which call back through applyEdit, insertTyped and select. An edit warns the host,
 * changes the buffer, then runs changed and selectionChanged, in that order, so rows, host and
 * paint follow the new text. Rows are broken only while the view is visible and wrapping. Scroll
 * ranges are derived from rows, blocks and style, and must be renewed after these change and
 * before scrolling.
 */
#include "editor/unified_text_view.h"

#include "editor/code_scroller.h"
#include "editor/diff_blocks.h"
#include "editor/diff_editor_style.h"
#include "editor/text_view_host.h"
#include "platform/background_work.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// From this size a loaded text gets a copy of its own before the first key.
constexpr qsizetype ownCopyFrom = 64 * 1024;
// Characters that typing can add before the text must move again.
constexpr qsizetype typingRoom = 64 * 1024;

} // namespace

// Members are initialised in the order the header declares them, and this depends on it: the
// geometry takes m_preedit, the painter and reads() take the geometry, and the typing rules take
// m_motion. The placeholder lambda binds to the host itself, not to the parts parameter, which is
// gone once the constructor returns.
UnifiedTextView::UnifiedTextView(QWidget* parent, Parts parts)
    : QAbstractScrollArea(parent), m_parts(parts),
      m_geometry({parts.buffer, parts.rows, parts.style, parts.blocks, m_preedit}),
      m_painter({parts.buffer, parts.rows, parts.style, m_geometry, parts.blocks, parts.painted,
                 [&host = parts.host] { return host.placeholders(); }}),
      m_motion(reads(), *this), m_typing(reads(), *this, m_motion)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // The paint fills its own ground: a fill beforehand would only be
    // painted over, on every keystroke.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The scroll area takes ownership of each bar and deletes the one it had.
    setVerticalScrollBar(new CodeScroller(Qt::Vertical));
    setHorizontalScrollBar(new CodeScroller(Qt::Horizontal));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The vertical scroller stays, knob or not, so the overview ruler under it
    // shows for a text that does not scroll too, instead of the text's ground.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void UnifiedTextView::setKnobColor(const QColor& color)
{
    for (QScrollBar* scroller : {verticalScrollBar(), horizontalScrollBar()})
        if (auto* knob = qobject_cast<CodeScroller*>(scroller))
            knob->setKnobColor(color);
}

UnifiedTextView::~UnifiedTextView() = default;

TextEditing::Reads UnifiedTextView::reads() const
{
    return {m_parts.buffer, m_parts.rows, m_geometry, m_parts.style, m_parts.language, m_editable, m_preedit};
}

// Neither tells the host of a change nor renews the scroll ranges. scrollTo and ensureVisible
// renew them before they move; a caller that uses neither needs updateGeometryRanges.
void UnifiedTextView::resetText(const QString& text, Storage storage)
{
    m_parts.buffer.reset(text);
    // The text shares its characters with whoever loaded it (the file as
    // read), so the first key typed into a large one would copy all of it
    // here, into memory the system has yet to hand over page by page. The
    // buffer's own copy is made on the pool instead, with room to type into.
    if (storage == Storage::own && text.size() >= ownCopyFrom)
        runInBackground(
            this,
            [text] {
                // The room is reserved first, so that append copies the characters into that
                // larger block instead of sharing the loaded ones. A text of 100,000 units gets
                // room for 165,536.
                QString own;
                own.reserve(text.size() + typingRoom);
                own.append(text);
                return own;
            },
            [this, version = m_parts.buffer.version()](QString own) { m_parts.buffer.adopt(version, std::move(own)); });
    // A composition and a remembered column belong to the old text and mean nothing in the new
    // one.
    m_preedit.clear();
    m_motion.forgetColumn();
    measureWidest();
    relayRows();
}

// The flag is set first because relayRows reads it, and the ranges come last because they depend
// on the rows and on whether they wrap.
void UnifiedTextView::setWrapping(bool wraps)
{
    m_parts.rows.setWraps(wraps);
    setHorizontalScrollBarPolicy(wraps ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    relayRows();
    updateGeometryRanges();
    viewport()->update();
}

// The rows take the view's width less the vertical scroller's strip, shown
// or not, so a scroller that comes and goes never makes the rows break anew.
double UnifiedTextView::wrapWidth() const
{
    // The left margin is taken off on both sides. With a width of 800, a breadth of 14 and a
    // margin of 10 the rows get 766; a view narrower than that strip and its margins gets 0, never
    // a negative width.
    return std::max(0.0, double(width() - CodeScroller::breadth) - 2 * textLeft());
}

// A view not on screen has no width of its own yet: its rows wait until it
// is shown, so a large file is not broken at a passing size first.
void UnifiedTextView::relayRows()
{
    if (!m_parts.rows.wraps() || !isVisible()) {
        m_parts.rows.unbreak();
        return;
    }
    m_parts.rows.breakAll(m_parts.style.font, wrapWidth());
}

void UnifiedTextView::relayRowsForWidth()
{
    // A resize that changes only the height ends here, since the rows already fit this width. The
    // host hears of moved rows only when they were really broken again.
    if (!m_parts.rows.wraps() || !isVisible() || m_parts.rows.isBrokenAt(wrapWidth()))
        return;
    relayRows();
    m_parts.host.rowsMoved();
}

void UnifiedTextView::measureWidest()
{
    m_parts.rows.measureWidest(m_parts.style.font);
    viewport()->update();
}

// Does not scroll: applyLineEdit and paste bring the caret into view themselves.
void UnifiedTextView::applyEdit(TextRange range, const QString& replacement, EditorBuffer::Selection after,
                                const QString& name)
{
    // The host is told while the buffer still holds the old text, so the range refers to what is
    // about to be replaced.
    m_parts.host.textWillChange(range, replacement.size(), Undoing::no);
    m_parts.buffer.replace(range, replacement, after, EditorBuffer::Step::named, name);
    changed(Undoing::no);
    selectionChanged();
}

void UnifiedTextView::applyLineEdit(const LineEdits::Edit& edit, const QString& name)
{
    applyEdit(edit.range, edit.replacement, {edit.selection.location, edit.selection.end()}, name);
    ensureVisible(m_parts.buffer.selection().position);
}

// Differs from applyEdit in the kind of undo step, which has no name and can join the typing
// before it, and in scrolling to the caret.
void UnifiedTextView::insertTyped(TextRange range, const QString& replacement, EditorBuffer::Selection after)
{
    m_parts.host.textWillChange(range, replacement.size(), Undoing::no);
    m_parts.buffer.replace(range, replacement, after, EditorBuffer::Step::typing);
    changed(Undoing::no);
    selectionChanged();
    ensureVisible(m_parts.buffer.selection().position);
}

void UnifiedTextView::select(EditorBuffer::Selection selection)
{
    // An unchanged selection is not reported, so the host gets no needless call and a flash stays.
    if (selection == m_parts.buffer.selection())
        return;
    m_parts.buffer.select(selection);
    selectionChanged();
}

// The host gets an empty range, since an undo is not one replacement at a known place. With
// nothing to undo it is not told at all, so textWillChange is always followed by textDidChange.
void UnifiedTextView::undo()
{
    if (!m_parts.buffer.canUndo())
        return;
    m_parts.host.textWillChange({}, 0, Undoing::yes);
    m_parts.buffer.undo();
    changed(Undoing::yes);
    selectionChanged();
    ensureVisible(m_parts.buffer.selection().position);
}

void UnifiedTextView::redo()
{
    if (!m_parts.buffer.canRedo())
        return;
    m_parts.host.textWillChange({}, 0, Undoing::yes);
    m_parts.buffer.redo();
    changed(Undoing::yes);
    selectionChanged();
    ensureVisible(m_parts.buffer.selection().position);
}

void UnifiedTextView::changed(Undoing undoing)
{
    // A view off screen lays its rows out once it is shown.
    if (m_parts.rows.isBroken()) {
        // breakChanged is enough for a single edit. An undo or redo can touch blocks far apart, so
        // all rows are broken again.
        if (undoing == Undoing::yes)
            relayRows();
        else
            m_parts.rows.breakChanged();
    }
    m_parts.rows.widenForChange(m_parts.style.font);
    // The flashed range holds offsets into the text before the change, which may now cover other
    // characters.
    m_flash.reset();
    m_parts.host.textDidChange();
    viewport()->update();
}

void UnifiedTextView::selectionChanged()
{
    // Selecting ends a flash, so a caller that wants both must select first and flash afterwards.
    m_flash.reset();
    m_parts.host.selectionDidChange();
    viewport()->update();
}

QPointF UnifiedTextView::scrollOrigin() const
{
    // The vertical value can be negative, down to -m_topClearance, when the first line is scrolled
    // below what stands over the text.
    return {double(horizontalScrollBar()->value()), double(verticalScrollBar()->value())};
}

double UnifiedTextView::visibleHeight() const
{
    return isVisible() ? viewport()->height() : 0;
}

void UnifiedTextView::scrollTo(QPointF origin)
{
    // A scroll bar clamps a value to its range, so with the old ranges a target in newly added
    // text would be cut short.
    updateGeometryRanges();
    horizontalScrollBar()->setValue(int(std::lround(origin.x())));
    verticalScrollBar()->setValue(int(std::lround(origin.y())));
}

// A negative clearance counts as 0. Taking the room back also moves a text that was scrolled into
// it, because the new range clamps the value.
void UnifiedTextView::setTopClearance(int clearance)
{
    m_topClearance = std::max(0, clearance);
    updateGeometryRanges();
}

void UnifiedTextView::keepClearOfTop()
{
    const int y = verticalScrollBar()->value();
    // With a clearance of 40, a scroll position of 15 goes to -40, while 40 and beyond stay
    // because the top is already well out of sight. At -40 there is nothing left to do.
    if (m_topClearance > 0 && y > -m_topClearance && y < m_topClearance)
        verticalScrollBar()->setValue(-m_topClearance);
}

// Setting a range can clamp the current value, and that change comes back through scrollContentsBy
// to the host.
void UnifiedTextView::updateGeometryRanges()
{
    const double height = m_parts.blocks.contentHeight();
    const QSize size = viewport()->size();
    const double lineHeight = m_parts.style.lineHeight;
    // With a clearance of 30, a content height of 1000.4 and a viewport of 600, the range is -30
    // to 401. Rounding up keeps the last part of a pixel reachable, and a text shorter than the
    // view ends at 0.
    verticalScrollBar()->setRange(-m_topClearance, std::max(0, int(std::ceil(height)) - size.height()));
    verticalScrollBar()->setPageStep(size.height());
    verticalScrollBar()->setSingleStep(int(lineHeight));
    const double width = textLeft() + m_parts.rows.widestBlock() + DiffBlocks::textInset + TextGeometry::padding;
    horizontalScrollBar()->setRange(0, m_parts.rows.wraps() ? 0 : std::max(0, int(std::ceil(width)) - size.width()));
    horizontalScrollBar()->setPageStep(size.width());
    horizontalScrollBar()->setSingleStep(int(lineHeight));
}

QPointF UnifiedTextView::contentPoint(QPointF viewportPoint) const
{
    return viewportPoint + scrollOrigin();
}

void UnifiedTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Filled before the translation, as the event's rectangle is in viewport coordinates. The
    // viewport is marked opaque, so Qt clears nothing and this fill has to cover the whole
    // rectangle.
    painter.fillRect(event->rect(), m_parts.style.background);
    const QPointF origin = scrollOrigin();
    painter.translate(-origin);
    // The painter works in content coordinates: scrolled to 500, a strip from 0 to 20 becomes 500
    // to 520.
    const QRectF dirty = QRectF(event->rect()).translated(origin);
    m_painter.paint(painter, dirty, {m_flash, hasFocus() && m_editable, m_preedit.size()});
}

// Moves only as far as needed, each axis on its own, and leaves an offset already in sight where
// it is.
void UnifiedTextView::ensureVisible(qsizetype offset)
{
    // Done before the origin is read, since new ranges can clamp the scroll position.
    updateGeometryRanges();
    const double lineHeight = m_parts.style.lineHeight;
    const double top = topOfOffset(offset);
    const QPointF origin = scrollOrigin();
    const QSizeF size = viewport()->size();
    double y = origin.y();
    if (top < y)
        y = top - DiffBlocks::textInset;
    else if (top + lineHeight > y + size.height())
        y = top + lineHeight + DiffBlocks::textInset - size.height();
    const double x = xOfOffset(offset);
    double left = origin.x();
    if (x < left + textLeft())
        left = std::max(0.0, x - textLeft());
    else if (x + TextGeometry::padding > left + size.width())
        left = x + TextGeometry::padding + DiffBlocks::textInset - size.width();
    // The inset above the first line can ask for a position higher than the text may go, so y
    // stops at the clearance.
    scrollTo({left, std::max(-double(m_topClearance), y)});
}

void UnifiedTextView::flash(TextRange range)
{
    m_flash = range;
    viewport()->update();
}

// The rows come first, because the ranges are computed from them, and the host last, when both are
// settled. showEvent keeps the same order.
void UnifiedTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayRowsForWidth();
    updateGeometryRanges();
    m_parts.host.laidOut();
}

// By now isVisible is true, so rows that were left unbroken while the view was hidden are broken
// here for the first time.
void UnifiedTextView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    relayRowsForWidth();
    updateGeometryRanges();
    m_parts.host.laidOut();
}

// The distances are ignored: the whole viewport is painted again at the new origin instead of
// having its pixels moved.
void UnifiedTextView::scrollContentsBy(int, int)
{
    viewport()->update();
    m_parts.host.scrolled();
}

// What the painter draws depends on hasFocus, so both gaining and losing focus need a repaint.
void UnifiedTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void UnifiedTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Tab and Backtab are the editor's own keys; they never move the focus.
bool UnifiedTextView::focusNextPrevChild(bool)
{
    // On false, QWidget passes the key on to keyPressEvent, where TypingRules::handleKey takes it.
    return false;
}

// The order decides who gets a key. Line commands come before caret motion, so that Ctrl+Up moves
// a line in an editable text. Copy, select all and motion come before the editable test, so they
// work in a read-only text too. Text is inserted only when no command has claimed the key.
void UnifiedTextView::keyPressEvent(QKeyEvent* event)
{
    if (m_typing.handleCommandKey(*event))
        return;
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // A page is one line less than fits, so a line of the old page stays in sight: 400 pixels at a
    // line height of 20 give 19. A very low viewport still moves by one.
    if (m_motion.handleKey(*event, std::max(1, int(viewport()->height() / m_parts.style.lineHeight) - 1)))
        return;
    if (!m_editable) {
        // An ignored key event goes on to the parent widget, which may have a use for it.
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    m_motion.forgetColumn();
    if (m_typing.handleKey(*event))
        return;
    const QString typed = event->text();
    // Alt with a letter is a key of the app's, never text. AltGr arrives
    // without Alt on X11, so the characters it types still go in.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Printable by its first character, not its first unit: an emoji starts
    // with half of a surrogate pair.
    if (plain && !typed.isEmpty() && QChar::isPrint(typed.toUcs4().constFirst())) {
        m_typing.type(typed);
        // Told after the insertion, so the host finds the typed characters already in the buffer.
        m_parts.host.textTyped(typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void UnifiedTextView::copySelection() const
{
    const TextRange range = m_parts.buffer.selection().range();
    if (range.length > 0)
        QGuiApplication::clipboard()->setText(m_parts.buffer.text().mid(range.location, range.length));
}

void UnifiedTextView::cut()
{
    // The copy must come first, while the selected text is still there.
    copySelection();
    const TextRange range = m_parts.buffer.selection().range();
    applyEdit(range, QString(), {range.location, range.location}, QStringLiteral("Cut"));
}

void UnifiedTextView::selectAll()
{
    select({0, m_parts.buffer.text().size()});
}

void UnifiedTextView::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::PopupFocusReason);
    m_parts.host.contextMenuAt(event->globalPos());
}

void UnifiedTextView::paste()
{
    QString pasted = QGuiApplication::clipboard()->text();
    // The buffer's blocks are parted by a single "\n". The conversion comes before the caret is
    // computed: "a\r\nb" shrinks from 4 units to 3, so pasted at 10 it leaves the caret at 13.
    pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (pasted.isEmpty())
        return;
    const TextRange range = m_parts.buffer.selection().range();
    const qsizetype caret = range.location + pasted.size();
    applyEdit(range, pasted, {caret, caret}, QStringLiteral("Paste"));
    ensureVisible(caret);
}

void UnifiedTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_motion.press(contentPoint(event->position()), event->modifiers());
}

// Qt sends this in place of the second press, so m_motion.press is not called for that click.
void UnifiedTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_motion.doubleClick(contentPoint(event->position()));
}

void UnifiedTextView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event has no button of its own, so the held buttons are asked instead.
    if (event->buttons() & Qt::LeftButton)
        m_motion.drag(contentPoint(event->position()));
}

void UnifiedTextView::mouseReleaseEvent(QMouseEvent* event)
{
    m_motion.release();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Handles one event in two parts: first the committed text, which changes the buffer, then the new
// composition, which is only shown. Either may be empty, and an event with neither ends the
// composition.
void UnifiedTextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    // Cleared before the commit goes in, which takes the composition's place; TypingRules::type
    // makes pairs only when there is no preedit.
    m_preedit.clear();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        TextRange range = m_parts.buffer.selection().range();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qsizetype from =
                std::clamp<qsizetype>(range.location + event->replacementStart(), 0, m_parts.buffer.text().size());
            // The replacement counts from the start of the selection. With the caret at 10, a
            // start of -3 and a length of 3 give the range 7 to 10. Both ends are held inside the
            // text.
            range = {from, std::min<qsizetype>(event->replacementLength(), m_parts.buffer.text().size() - from)};
        }
        // A single unit at the selection is treated like a key press, so brackets and quotes pair.
        // Longer commits and replacements elsewhere go in exactly as given.
        if (commit.size() == 1 && range == m_parts.buffer.selection().range())
            m_typing.type(commit);
        else
            insertTyped(range, commit, {range.location + commit.size(), range.location + commit.size()});
        // The host hears only of finished text that replaced nothing by length. The commit cannot
        // be empty here, since the outer test then required a replacement length.
        if (event->replacementLength() == 0 && event->preeditString().isEmpty())
            m_parts.host.textTyped(commit);
    }
    m_preedit = event->preeditString();
    viewport()->update();
    event->accept();
}

// The input method is shown only the caret's block as surrounding text, so the positions are
// counted from that block's start and not from the start of the text.
QVariant UnifiedTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qsizetype position = m_parts.buffer.selection().position;
    const qsizetype block = m_parts.buffer.blockAt(position);
    const qsizetype start = m_parts.buffer.blockStart(block);
    if (query == Qt::ImEnabled)
        return m_editable;
    if (query == Qt::ImCursorRectangle) {
        const QPointF origin = scrollOrigin();
        // Content coordinates less the scroll origin: a caret at 520 in a view scrolled to 500 is
        // reported at 20.
        const QRectF caret(xOfOffset(position) - origin.x(), topOfOffset(position) - origin.y(), 2,
                           m_parts.style.lineHeight);
        return caret.toRect();
    }
    if (query == Qt::ImFont)
        return m_parts.style.font;
    if (query == Qt::ImSurroundingText)
        return m_parts.buffer.blockText(block).toString();
    if (query == Qt::ImCursorPosition)
        return int(position - start);
    // The anchor may lie in another block. With a block from 100 to 120, an anchor at 90 is
    // reported as 0 and one at 150 as 20.
    if (query == Qt::ImAnchorPosition)
        return int(std::clamp<qsizetype>(m_parts.buffer.selection().anchor, start, m_parts.buffer.blockEnd(block)) -
                   start);
    if (query == Qt::ImCurrentSelection) {
        const TextRange range = m_parts.buffer.selection().range();
        return m_parts.buffer.text().mid(range.location, range.length);
    }
    if (query == Qt::ImHints)
        return int(Qt::ImhMultiLine | Qt::ImhNoAutoUppercase);
    return QAbstractScrollArea::inputMethodQuery(query);
}

#include "moc_unified_text_view.cpp"
