/*
 * Turns key events and committed text into edits of an editor buffer. Each rule reads the text,
 * selection and language through m_reads, has AutoIndent or LineEdits work out an edit, and hands
 * the result to m_edit: insertTyped for typing, applyLineEdit for a named line command. Nothing
 * here changes the buffer directly, and plain caret moves go to m_motion. The two key handlers
 * return whether they took the key, so the caller can offer it elsewhere. Text is held as a view
 * of the buffer's own characters, so a rule must finish reading it before it applies an edit.
 */
#include "editor/typing_rules.h"

#include "editor/auto_indent.h"
#include "editor/caret_motion.h"
#include "editor/text_geometry.h"
#include "text/line_edits.h"

#include <QKeyEvent>
#include <QSet>

namespace {

// True only for the second half of a complete pair. Index 0 has no unit before it and gives false,
// which also keeps the look back at index - 1 inside the text.
bool isLowSurrogateAt(QStringView text, qsizetype index)
{
    return index > 0 && index < text.size() && text.at(index).isLowSurrogate() && text.at(index - 1).isHighSurrogate();
}

} // namespace

// Keypad bits are ignored.
bool TypingRules::handleCommandKey(const QKeyEvent& event)
{
    const EditorBuffer& buffer = m_reads.buffer;
    // The modifiers are compared as a whole below, not bit by bit, so Ctrl+Shift+End matches
    // neither test and is left to the caller.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool command = modifiers == Qt::ControlModifier;
    const bool shiftCommand = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    const TextRange selected = buffer.selection().range();
    const QStringView text = buffer.text();
    if (command && event.key() == Qt::Key_End) {
        m_motion.moveTo(text.size(), CaretMotion::Anchor::drops);
        return true;
    }
    if (command && event.key() == Qt::Key_Home) {
        m_motion.moveTo(0, CaretMotion::Anchor::drops);
        return true;
    }
    const bool edits = m_reads.editable;
    if (command && (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up)) {
        if (edits) {
            const bool down = event.key() == Qt::Key_Down;
            if (const auto edit =
                    LineEdits::moveLines(text, selected, down ? LineEdits::Direction::down : LineEdits::Direction::up))
                m_edit.applyLineEdit(*edit, down ? QStringLiteral("Move Line Down") : QStringLiteral("Move Line Up"));
        }
        // In an editable text the key counts as taken even when moveLines had no edit to give, so
        // it does not go on to move the caret. In a read-only text it is passed on.
        return edits;
    }
    if (command && event.key() == Qt::Key_D && edits) {
        m_edit.applyLineEdit(LineEdits::duplicate(text, selected), QStringLiteral("Duplicate"));
        return true;
    }
    if (command && event.key() == Qt::Key_Slash && edits) {
        toggleComment();
        return true;
    }
    if (shiftCommand && event.key() == Qt::Key_K && edits) {
        m_edit.applyLineEdit(LineEdits::deleteLines(text, selected), QStringLiteral("Delete Line"));
        return true;
    }
    return false;
}

// Does not ask whether the text is editable: UnifiedTextView::keyPressEvent calls it only after
// its own check, and another caller must do the same.
bool TypingRules::handleKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        newline();
        return true;
    case Qt::Key_Tab:
        tab();
        return true;
    case Qt::Key_Backtab:
        backtab();
        return true;
    case Qt::Key_Backspace:
        deleteBackward();
        return true;
    case Qt::Key_Delete:
        deleteForward();
        return true;
    }
    return false;
}

// Tries the special cases first and falls back to plain insertion: a pairing edit, then a closing
// bracket, then the text as typed in place of the selection. Only the first that applies is
// carried out, so one call makes one insertTyped.
void TypingRules::type(const QString& typed)
{
    const EditorBuffer& buffer = m_reads.buffer;
    const QStringView text = buffer.text();
    const TextRange selected = buffer.selection().range();
    QSet<QChar> quotes;
    if (const std::optional<SyntaxLanguage>& language = m_reads.language) {
        quotes = language->quotes;
        if (language->multilineBackticks)
            quotes.insert(u'`');
    }
    // Pairing waits while a composition is open; the closing bracket rule and plain insertion
    // still apply then.
    if (m_reads.preedit.isEmpty()) {
        if (const auto edit = AutoIndent::pairing(typed, text, selected, quotes)) {
            m_edit.insertTyped(edit->range, edit->replacement, {edit->selection.location, edit->selection.end()});
            return;
        }
    }
    // The indent unit is passed as a function because it is worked out from the whole text, and so
    // costs nothing unless closingBracket calls for it.
    if (const auto edit = AutoIndent::closingBracket(typed, text, selected, [this] { return indentUnit(); })) {
        m_edit.insertTyped(edit->range, edit->replacement, {edit->caret, edit->caret});
        return;
    }
    // The caret lands after the new text, counted in UTF-16 units: an emoji of two units typed
    // over a selection at 10 leaves it at 12.
    const qsizetype caret = selected.location + typed.size();
    m_edit.insertTyped(selected, typed, {caret, caret});
}

// Replaces the selection as typing. Without a language the indent is kept as it is, the same as
// for a language that does not indent after a colon.
void TypingRules::newline()
{
    const EditorBuffer& buffer = m_reads.buffer;
    const std::optional<SyntaxLanguage>& language = m_reads.language;
    const AutoIndent::Edit edit = AutoIndent::newline(
        buffer.text(), buffer.selection().range(), indentUnit(),
        language && language->indentsAfterColon ? AutoIndent::AfterColon::indent : AutoIndent::AfterColon::keepIndent);
    m_edit.insertTyped(edit.range, edit.replacement, {edit.caret, edit.caret});
}

void TypingRules::tab()
{
    const EditorBuffer& buffer = m_reads.buffer;
    const TextRange selected = buffer.selection().range();
    const QStringView text = buffer.text();
    // A selection that holds a line break means whole lines are to be indented. One within a
    // single line goes on to the rules below, the last of which replaces it with a tab.
    if (text.sliced(selected.location, selected.length).contains(u'\n')) {
        m_edit.applyLineEdit(LineEdits::indent(text, selected, indentUnit()), QStringLiteral("Indent"));
        return;
    }
    // Tried before any insertion, since stepping over only moves the caret and leaves the text and
    // the undo history alone.
    if (const std::optional<qsizetype> past = AutoIndent::stepOver(text, selected)) {
        m_motion.moveTo(*past, CaretMotion::Anchor::drops);
        return;
    }
    if (const auto edit = AutoIndent::tab(text, selected, indentUnit())) {
        m_edit.insertTyped(edit->range, edit->replacement, {edit->caret, edit->caret});
        return;
    }
    const qsizetype caret = selected.location + 1;
    m_edit.insertTyped(selected, QStringLiteral("\t"), {caret, caret});
}

// When outdent has nothing to take away it gives no edit, and so no empty undo step is made.
void TypingRules::backtab()
{
    const EditorBuffer& buffer = m_reads.buffer;
    if (const auto edit = LineEdits::outdent(buffer.text(), buffer.selection().range(), indentUnit()))
        m_edit.applyLineEdit(*edit, QStringLiteral("Outdent"));
}

// A selection is removed as it stands, without looking for a pair. With a bare caret a matching
// pair goes first, and otherwise the one character before the caret.
void TypingRules::deleteBackward()
{
    const EditorBuffer& buffer = m_reads.buffer;
    const TextRange selected = buffer.selection().range();
    if (selected.length > 0) {
        m_edit.insertTyped(selected, QString(), {selected.location, selected.location});
        return;
    }
    QSet<QChar> quotes;
    if (const std::optional<SyntaxLanguage>& language = m_reads.language)
        quotes = language->quotes;
    if (const auto edit = AutoIndent::deletePair(buffer.text(), selected, quotes)) {
        m_edit.insertTyped(edit->range, edit->replacement, {edit->selection.location, edit->selection.location});
        return;
    }
    // Nothing stands before the start of the text, and going on would give a negative offset.
    if (selected.location == 0)
        return;
    // A surrogate pair goes as one character.
    const qsizetype from = selected.location - (isLowSurrogateAt(buffer.text(), selected.location - 1) ? 2 : 1);
    // With a surrogate pair at 4 and 5 and the caret at 6, from is 4 and two units go; after a
    // plain letter from is 5 and one goes.
    m_edit.insertTyped({from, selected.location - from}, QString(), {from, from});
}

void TypingRules::deleteForward()
{
    const EditorBuffer& buffer = m_reads.buffer;
    const TextRange selected = buffer.selection().range();
    if (selected.length > 0) {
        m_edit.insertTyped(selected, QString(), {selected.location, selected.location});
        return;
    }
    const qsizetype position = selected.location;
    if (position >= buffer.text().size())
        return;
    const qsizetype block = buffer.blockAt(position);
    const qsizetype start = buffer.blockStart(block);
    // At the end of a block only the line break is removed, which joins the next line on.
    // Elsewhere the layout gives the next caret stop, so units that share one stop go together. It
    // counts from the block's start: with start 100 and position 103, an answer of 5 means offset
    // 105, and two units are deleted.
    const qsizetype to = position == buffer.blockEnd(block)
                             ? position + 1
                             : start + m_reads.geometry.blockLayout(block)->nextCursorPosition(int(position - start));
    m_edit.insertTyped({position, to - position}, QString(), {position, position});
}

// Also the guard that lets toggleComment dereference the language, so the test for one must stay
// here.
bool TypingRules::canComment() const
{
    const std::optional<SyntaxLanguage>& language = m_reads.language;
    return m_reads.editable && language && (!language->lineComments.isEmpty() || language->blockComment);
}

// Comments the selected lines out, or back in when all are comments.
void TypingRules::toggleComment()
{
    // Tested here as well as by callers, since the command can also arrive through
    // UnifiedTextView::toggleComment, without a key.
    if (!canComment())
        return;
    const EditorBuffer& buffer = m_reads.buffer;
    const SyntaxLanguage& language = *m_reads.language;
    // first() must not be called on an empty list. A language with only block comments passes no
    // line marker and relies on blockComment.
    const std::optional<QString> marker =
        language.lineComments.isEmpty() ? std::nullopt : std::optional(language.lineComments.first());
    if (const auto edit =
            LineEdits::toggleComment(buffer.text(), buffer.selection().range(), marker, language.blockComment))
        m_edit.applyLineEdit(*edit, QStringLiteral("Comment"));
}

// Worked out afresh from the current text at each call, so it follows edits and needs no resetting
// when another text is loaded.
QString TypingRules::indentUnit() const
{
    return AutoIndent::indentUnit(m_reads.buffer.text());
}
