#pragma once

#include "code/workspace/diff_editor_proxy.h"
#include "code/workspace/diff_editor_surface.h"
#include "editor/diff_editor_model.h"
#include "editor/diff_editor_style.h"
#include "editor/gutter_host.h"
#include "editor/overview_ruler.h"
#include "editor/text_view_host.h"
#include "editor/undoing.h"
#include "editor/wrapping.h"
#include "text/conflict_region.h"
#include "text/syntax.h"
#include "text/text_lines.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EditorAssistant;
class LanguageAssist;
class LineGutter;
class UnifiedTextView;

// One open file's editor: the working text in an editable text view with the
// base's removed lines drawn as blocks between its lines, so one scrolling text
// reads as a unified diff, and a line gutter at its left. Made for a handle and
// owned by it; it reports through the handle's callbacks. Its parts each do
// one thing: the text's rows, where blocks stand, the colours, the marks,
// the conflicts, and the text view that paints and takes input.
//
// Line indices are 0-based here; the handle's interface counts from 1.
// Vertical positions are in the text view's content coordinates.
class DiffEditorView : public QWidget, public DiffEditorSurface, private TextViewHost, private GutterHost {
    Q_OBJECT

public:
    // Makes the view of a handle, or answers the one it has; a new view takes
    // everything the handle kept for it.
    static DiffEditorView& make(DiffEditorProxy& proxy, const DiffEditorStyle& style, Wrapping wrapping);

    DiffEditorView(DiffEditorProxy* proxy, const DiffEditorStyle& style, Wrapping wrapping);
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
    // Turns wrapping on or off on the live view: the rows are laid out anew
    // at once and the caret's line stays in view.
    void setWraps(bool wraps);

    UnifiedTextView& textView() const { return *m_text; }

    // Keeps one side of region `index`, or both, as one undo step and gives
    // the text view focus, so typing goes on in the text; nothing in a
    // read-only editor or for a region that is gone.
    void resolveConflict(qsizetype index, ConflictChoice choice);

    // Puts the hunk's base lines back in place of its working lines as one
    // undo step, "Take Back Change".
    void takeBackChange(const LineHunk& hunk) override;
    // Diffs the text against the base again and lays the removed blocks out.
    void refreshDiff();
    // The find bar's search string while the bar shows, none while it is
    // hidden; the text lights its matches and the ruler marks their lines.
    void setFindString(std::optional<QString> find);
    // The language help of this editor, asked through `source`; the first
    // source makes the assistant. A view made for a handle asks the handle's
    // `assist`.
    void setAssist(std::function<LanguageAssist*()> source);
    // How the links of hover notes open; the desktop's browser until set.
    void setOpenLink(std::function<void(const QUrl&)> open);
    // The snippet stops to draw as placeholders, in text order.
    QList<TextRange> placeholders() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What waits until the view has a height of its own.
    struct OnLayout {
        bool stepsHunk = false;
        bool focuses = false;
        std::optional<DiffEditorProxy::Reveal> reveal;
    };

    // TextViewHost
    void textWillChange(TextRange range, qsizetype inserted, Undoing undoing) override;
    void textDidChange() override;
    void selectionDidChange() override;
    void textTyped(const QString& typed) override;
    void scrolled() override;
    void laidOut() override;
    void rowsMoved() override;
    void contextMenuAt(QPoint global) override;

    // The selection as lines, none for a caret or an empty text.
    std::optional<LineSelection> currentSelection() const;
    void layoutChildren();
    void scrollToY(double y);
    double visibleHeight() const;
    void reportHunks();
    void dropMarks();
    void refreshOccurrences();
    void applyDiff(DiffRefresh::Worked worked);
    void refreshConflicts(QList<ConflictRegion> regions);
    void layoutConflictBars();
    void layIssues();

    DiffEditorProxy* m_proxy;
    DiffEditorStyle m_style;
    DiffEditorModel m_model;
    UnifiedTextView* m_text;
    LineGutter* m_gutter;
    OverviewRuler* m_ruler;
    std::optional<int> m_current;
    OnLayout m_onLayout;
    std::unique_ptr<EditorAssistant> m_assistant;
    std::function<void(const QUrl&)> m_openLink;
};
