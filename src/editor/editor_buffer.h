#pragma once

#include "text/text_range.h"

#include <QList>
#include <QString>

#include <optional>

// The editor's text with its blocks, its selection and its undo history,
// without any widget. A block is the text between two line feeds; a text
// ending in a line feed has an empty last block for the caret to stand in.
//
// Every change goes through `replace`, which keeps the block starts current
// by shifting only what follows the change, and records the change for undo.
// Changes of one step (a word typed, a replacement, an undo) undo together.
class EditorBuffer {
public:
    // Where the selection was and is; the anchor stays, the position moves.
    struct Selection {
        qsizetype anchor = 0;
        qsizetype position = 0;

        qsizetype start() const { return std::min(anchor, position); }
        qsizetype end() const { return std::max(anchor, position); }
        TextRange range() const { return {start(), end() - start()}; }
        bool isEmpty() const { return anchor == position; }

        friend bool operator==(const Selection&, const Selection&) = default;
    };

    // How a change joins the undo history.
    enum class Step {
        // A step of its own, named.
        named,
        // Typing: joins the previous typing step while the caret did not move
        // away in between.
        typing,
    };

    EditorBuffer() { m_blockStarts.append(0); }

    const QString& text() const { return m_text; }
    // Replaces everything and forgets the undo history.
    void reset(QString text);
    // Counts the changes of the text, resets included.
    quint64 version() const { return m_version; }
    // Keeps the text in `own`, a copy of it made elsewhere, while the text is
    // still at `version`; otherwise the copy is dropped.
    void adopt(quint64 version, QString own);

    qsizetype blockCount() const { return m_blockStarts.size(); }
    qsizetype blockStart(qsizetype block) const { return m_blockStarts.at(block); }
    const QList<qsizetype>& blockStarts() const { return m_blockStarts; }
    // The end of a block's text, before its line feed.
    qsizetype blockEnd(qsizetype block) const;
    QStringView blockText(qsizetype block) const;
    // The block holding an offset.
    qsizetype blockAt(qsizetype offset) const;
    // The lines of the text: its blocks, without the empty one after a final
    // line feed; none for an empty text.
    qsizetype lineCount() const;

    const Selection& selection() const { return m_selection; }
    // Selects within the text and never inside a character: a selection that
    // falls inside one grows to all of it, a caret moves to its start.
    void select(Selection selection);

    // Replaces `range` with `replacement` and selects `after`. The range is
    // clamped to the text.
    void replace(TextRange range, const QString& replacement, Selection after, Step step, const QString& name = {});

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // The name of the step an undo would take back; "Typing" for typing.
    QString undoName() const;
    void undo();
    void redo();

    // Where the last change happened and how the block count moved, for
    // views that keep per-block caches: blocks from `changedBlock` on moved
    // by `blockDelta`.
    struct LastChange {
        qsizetype changedBlock = 0;
        qsizetype removedBlocks = 0;
        qsizetype addedBlocks = 0;
        // The stretch of the old text that was replaced and the length of
        // what replaced it; none when the text changed in several places at
        // once (an undo of several changes) or was set whole.
        std::optional<TextRange> replaced;
        qsizetype inserted = 0;
    };
    const LastChange& lastChange() const { return m_lastChange; }

private:
    struct Change {
        qsizetype location = 0;
        QString removed;
        QString inserted;
    };
    struct UndoStep {
        QList<Change> changes;
        Selection before;
        Selection after;
        QString name;
        Step kind = Step::named;
    };

    void apply(qsizetype location, qsizetype length, const QString& replacement);
    static bool continues(const Change& last, const Change& next);

    QString m_text;
    quint64 m_version = 0;
    QList<qsizetype> m_blockStarts;
    Selection m_selection;
    QList<UndoStep> m_steps;
    qsizetype m_done = 0;
    // Typing may join the last step only while nothing else happened since.
    bool m_typingOpen = false;
    LastChange m_lastChange;
};
