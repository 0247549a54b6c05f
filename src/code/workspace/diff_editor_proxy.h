#pragma once

#include "code/assist/language_assist.h"
#include "code/workspace/diff_editor_surface.h"
#include "code/workspace/line_selection.h"
#include "lsp/text_change.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The handle of one editor: whoever shows a file talks only to it. Before the
// editor is first shown it keeps the load, the reveal, the issues and a wish
// for keyboard focus and hands them to the editor when it is attached; from
// then on it owns the editor and passes everything straight through.
class DiffEditorProxy {
public:
    // What the editor is to show.
    struct Load {
        QString base;
        QString text;
        DiffEditorSurface::Scroll scroll = DiffEditorSurface::Scroll::reset;
        std::optional<SyntaxLanguage> language;
        DiffEditorSurface::Access access = DiffEditorSurface::Access::editable;

        friend bool operator==(const Load&, const Load&) = default;
    };

    // A reveal that waits for the editor.
    struct Reveal {
        int line = 1;
        TextRange range;

        friend bool operator==(const Reveal&, const Reveal&) = default;
    };

    DiffEditorProxy();
    ~DiffEditorProxy();
    DiffEditorProxy(const DiffEditorProxy&) = delete;
    DiffEditorProxy& operator=(const DiffEditorProxy&) = delete;

    const std::optional<Load>& pending() const { return m_pending; }
    const std::optional<Reveal>& pendingReveal() const { return m_pendingReveal; }
    const QList<SyntaxIssue>& pendingIssues() const { return m_pendingIssues; }
    bool pendingFocus() const { return m_pendingFocus; }
    DiffEditorSurface* view() const { return m_view.get(); }

    // Takes the editor made for this handle and gives it what is pending: the
    // load, then the reveal, then the issues, then the focus. Only the first
    // editor counts.
    void attach(std::unique_ptr<DiffEditorSurface> view);

    // The editor's text; absent before anything was loaded.
    std::optional<QString> text() const;
    // The number of lines once the editor is shown.
    std::optional<int> lineCount() const;

    // Shows `load` with a fresh undo history.
    void load(Load load);
    void setBase(const QString& base);
    // The user changed the text to `text`.
    void edit(const QString& text);
    // The workspace replaces the text as one undo step named `actionName`.
    void replaceText(const QString& text, const QString& actionName);
    void reveal(int line, TextRange range);
    void goToLine(int line);
    void stepHunk(int step);
    void nextConflict();
    void showIssues(const QList<SyntaxIssue>& issues);
    // Gives the editor keyboard focus, so typing goes to the file just shown.
    void focus();

    // The names of the undo steps the workspace made since the last load.
    const QStringList& undoNames() const { return m_undoNames; }

    // After every change of the text, typed or replaced, with the change when
    // it is one stretch replaced (not for an undo of several changes, nor
    // before the editor is shown).
    std::function<void(const std::optional<TextChange>& change)> onEdit;
    // After every load.
    std::function<void()> onLoad;
    // After every re-diff, reveal and hunk step: the number of hunks and the
    // 0-based current hunk.
    std::function<void(int count, std::optional<int> current)> onHunks;
    // After every change of the selection; none for a caret.
    std::function<void(const std::optional<LineSelection>&)> onSelection;
    // After a re-diff that found other merge-conflict regions: their number.
    std::function<void(int count)> onConflicts;

    // The language help of the document shown; none while its file has no
    // server or language tools are not allowed. The editor asks for it anew
    // at each use.
    std::unique_ptr<LanguageAssist> assist;

private:
    std::optional<Load> m_pending;
    std::optional<Reveal> m_pendingReveal;
    QList<SyntaxIssue> m_pendingIssues;
    bool m_pendingFocus = false;
    QStringList m_undoNames;
    std::unique_ptr<DiffEditorSurface> m_view;
};
