#pragma once

#include "code/workspace/diff_editor_proxy.h"
#include "code/workspace/diff_editor_surface.h"
#include "editor/diff_editor_style.h"
#include "editor/hunk_frame.h"
#include "editor/overview_ruler.h"
#include "editor/undoing.h"
#include "text/conflict_region.h"
#include "text/syntax_tokenizer.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include <QHash>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ConflictBar;
class EditorAssistant;
class LanguageAssist;
class LineGutter;
class UnifiedTextView;
struct WorkedOutDiff;

// One open file's editor: the working text in an editable text view with the
// base's removed lines drawn as blocks between its lines, so one scrolling text
// reads as a unified diff, and a line gutter at its left. Made for a handle and
// owned by it; it reports through the handle's callbacks.
//
// Line indices are 0-based here; the handle's interface counts from 1.
// Vertical positions are in the text view's content coordinates.
class DiffEditorView : public QWidget, public DiffEditorSurface {
    Q_OBJECT

public:
    // The text's inset at every edge, where geometry falls back to when a
    // line does not exist.
    static constexpr double textInset = 8;

    // Makes the view of a handle, or answers the one it has; a new view takes
    // everything the handle kept for it.
    static DiffEditorView& make(DiffEditorProxy& proxy, const DiffEditorStyle& style, bool wraps);

    DiffEditorView(DiffEditorProxy* proxy, const DiffEditorStyle& style, bool wraps);
    ~DiffEditorView() override;

    // DiffEditorSurface
    void load(const QString& base, const QString& working, const std::optional<SyntaxLanguage>& language, Access access,
              Scroll scroll) override;
    void setBase(const QString& base) override;
    QString text() const override;
    int lineCount() const override;
    bool replaceText(const QString& text, const QString& actionName) override;
    void reveal(int line, TextRange range) override;
    void goToLine(int line) override;
    void stepHunk(int step) override;
    void nextConflict() override;
    void showIssues(const QList<SyntaxIssue>& issues) override;
    void focus() override;

    const DiffEditorStyle& style() const { return m_style; }
    void setStyle(const DiffEditorStyle& style);
    bool wraps() const { return m_wraps; }
    // Turns wrapping on or off on the live view: the rows are laid out anew
    // at once and the caret's line stays in view.
    void setWraps(bool wraps);

    UnifiedTextView& textView() const { return *m_text; }
    LineGutter& gutter() const { return *m_gutter; }
    const TextLines& base() const { return m_base; }
    const UnifiedDiff& diff() const { return m_diff; }
    const std::optional<SyntaxLanguage>& language() const { return m_language; }
    // How the language treats a "-" inside a word; plain text splits.
    Hyphens hyphens() const { return m_language ? m_language->hyphens : Hyphens::split; }
    std::optional<int> current() const { return m_current; }
    const QList<SyntaxIssue>& issues() const { return m_issues; }

    // An issue's underline: where, and in which colour.
    struct Underline {
        TextRange range;
        SyntaxIssue::Severity severity = SyntaxIssue::Severity::error;

        friend bool operator==(const Underline&, const Underline&) = default;
    };
    // The marks painted with the text: the other places of the word at the
    // caret, the bracket pair beside it, and the issues' underlines in
    // painting order, warnings first so errors show over them. The
    // underlines of one severity are in text order, the ranges of its
    // issues joined where they overlap or touch, so a row finds its own
    // without looking at the others.
    const QList<TextRange>& occurrences() const { return m_occurrences; }
    const QList<TextRange>& bracketPair() const { return m_bracketPair; }
    const QList<Underline>& underlines() const { return m_underlines; }
    // The find bar's matches while it shows, in text order, lit as the
    // search string is typed; at most `findMarkLimit` of them.
    const QList<TextRange>& findMatches() const;

    // The merge-conflict regions of the text as of the last re-diff, one bar
    // over the first marker line of each, and the region last stepped to.
    const QList<ConflictRegion>& conflicts() const { return m_conflicts; }
    const QList<ConflictBar*>& conflictBars() const { return m_conflictBars; }
    std::optional<qsizetype> conflictStep() const { return m_conflictStep; }
    // Keeps one side of region `index`, or both, as one undo step and gives
    // the text view focus, so typing goes on in the text; nothing in a
    // read-only editor or for a region that is gone.
    void resolveConflict(qsizetype index, ConflictChoice choice);

    // Puts the hunk's base lines back in place of its working lines as one
    // undo step, "Take Back Change".
    void takeBackChange(const LineHunk& hunk);
    // Diffs the text against the base again and lays the removed blocks out.
    void refreshDiff();
    // The ruler's marks as fractions of the text's full height, worked out
    // once until the text, the diff, the issues or the find string change.
    const QList<OverviewRuler::Mark>& computeMarks() const;
    // The find bar's search string while the bar shows, none while it is
    // hidden; the text lights its matches and the ruler marks their lines.
    void setFindString(std::optional<QString> find);
    // The ruler marks no more places than this.
    static constexpr qsizetype findMarkLimit = 2000;
    // The selection as lines, none for a caret or an empty text.
    std::optional<LineSelection> currentSelection() const;

    // Geometry. A block is a line of the text view, with the empty one after
    // a final line feed; lines are the text's lines.
    double lineTop(qsizetype line) const;
    double lineBottom(qsizetype line) const;
    // A block's top is its first row's; its bottom is its last row's.
    double blockTop(qsizetype block) const;
    double blockBottom(qsizetype block) const;
    qsizetype blockAtY(double y) const;
    double contentHeight() const;
    const QList<HunkFrame>& hunkFrames() const;
    // Base line j with its syntax colours and changed part, for painting.
    const QList<Syntax::Token>& baseLineTokens(qsizetype line) const;
    const QList<Syntax::Token>& workingBlockTokens(qsizetype block) const;

    // Called by the text view after every change of its text and selection.
    void textDidChange();
    void selectionDidChange();

    // The language help of this editor, asked through `source`; the first
    // source makes the assistant. A view made for a handle asks the handle's
    // `assist`.
    void setAssist(std::function<LanguageAssist*()> source);
    // How the links of hover notes open; the desktop's browser until set.
    void setOpenLink(std::function<void(const QUrl&)> open);
    EditorAssistant* assistant() const { return m_assistant.get(); }
    // Called by the text view: typed text after it went in, and every change
    // of the text before it happens (an undo or redo as `undoing`).
    void textTyped(const QString& typed);
    void textWillChange(TextRange range, qsizetype inserted, Undoing undoing);
    // The snippet stops to draw as placeholders, in text order.
    QList<TextRange> placeholders() const;
    // Called by the text view when it scrolled or got a new size.
    void scrolled();
    void laidOut();
    // Called by the text view when its rows broke anew at another width.
    void rowsMoved();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutChildren();
    void applyWrapping();
    // The height of each removed base line at the text view's width, and
    // where the hunks' removed blocks stand.
    void measureRemovedLines();
    void scrollToY(double y);
    double visibleHeight() const;
    void reportHunks();
    void dropMarks();
    void refreshOccurrences();
    // The diff and conflicts of a large text, worked out on the pool and
    // taken unless the text or the base changed meanwhile.
    void refreshDiffOnPool();
    void applyDiff(WorkedOutDiff worked);
    void colourWorkingText();
    void refreshConflicts(QList<ConflictRegion> regions);
    void layoutConflictBars();
    void layIssues();
    void colour(const QString& text, const QList<qsizetype>& starts, const quint64& generation,
                const std::function<void(QList<QList<Syntax::Token>>)>& store);
    void colourBase();

    DiffEditorProxy* m_proxy;
    DiffEditorStyle m_style;
    bool m_wraps;
    UnifiedTextView* m_text;
    LineGutter* m_gutter;
    OverviewRuler* m_ruler;
    TextLines m_base;
    std::optional<SyntaxLanguage> m_language;
    UnifiedDiff m_diff;
    // The height of each removed base line that wraps into more than one
    // row; a line not here takes one line height.
    QHash<qsizetype, double> m_removedHeights;
    // Hunk `newStart` and the height of the removed lines of the hunks up to
    // it, in order.
    QList<std::pair<qsizetype, double>> m_removedBefore;
    double m_removedTotal = 0;
    mutable std::optional<QList<HunkFrame>> m_frames;
    mutable std::optional<QList<OverviewRuler::Mark>> m_marks;
    mutable std::optional<QList<TextRange>> m_findMatches;
    std::optional<QString> m_findString;
    std::optional<int> m_current;
    QList<SyntaxIssue> m_issues;
    QList<Underline> m_underlines;
    QList<TextRange> m_occurrences;
    QList<TextRange> m_bracketPair;
    QList<ConflictRegion> m_conflicts;
    QList<ConflictBar*> m_conflictBars;
    std::optional<qsizetype> m_conflictStep;
    QList<QList<Syntax::Token>> m_baseSyntax;
    quint64 m_baseGeneration = 0;
    QList<QList<Syntax::Token>> m_workingSyntax;
    // Counts the changes of the text, so colours worked out for an older one
    // are dropped.
    quint64 m_textGeneration = 0;
    // Counts the diffs asked for, so one worked out for an older text or base
    // is dropped.
    quint64 m_diffRound = 0;
    QTimer m_relayout;
    bool m_stepsOnLayout = false;
    bool m_focusOnShow = false;
    std::optional<DiffEditorProxy::Reveal> m_revealOnLayout;
    std::unique_ptr<EditorAssistant> m_assistant;
    std::function<void(const QUrl&)> m_openLink;
};
