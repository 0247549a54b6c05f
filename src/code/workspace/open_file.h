#pragma once

#include "code/workspace/code_document.h"
#include "code/workspace/diff_editor_proxy.h"
#include "code/workspace/line_selection.h"
#include "platform/debounce.h"
#include "text/syntax_issue.h"

#include <QList>

#include <QObject>
#include <QTimer>

// One open tab of a code workspace: its file's text state and its editor.
// The setters tell observers only when the value changes.
class OpenFile : public QObject {
    Q_OBJECT

public:
    // A preview tab gives way to the next file previewed; a kept one stays.
    enum class Kind { preview, kept };
    OpenFile(CodeDocument document, Kind kind, QObject* parent = nullptr);

    const QString& path() const { return m_document.path; }
    const CodeDocument& document() const { return m_document; }
    void setDocument(const CodeDocument& document);
    bool isPreview() const { return m_isPreview; }
    void setPreview(bool isPreview);
    DiffEditorProxy& editor() { return m_editor; }
    const DiffEditorProxy& editor() const { return m_editor; }

    // The editor's text equals the disk text (or the disk text with "\r\n"
    // made "\n") and no outside change is pending.
    bool matchesDisk() const;
    // Records that the file changed on disk under the document: a new record
    // in `asking`, or a newer change (`id` differs from the latest) restarting
    // the quiet time of one still being decided.
    // A change noticed while an agent works names the agent from then on.
    void noteOutsideChange(const std::optional<ObjectID>& id, const QDateTime& now,
                           OutsideChange::Source source = OutsideChange::Source::agent);

    // The pending draft write, which every edit asks for.
    Debounce& draftWrite() { return m_draftWrite; }

    // The findings shown for the file, how many more were left out of them,
    // and whose they are.
    const QList<SyntaxIssue>& issues() const { return m_issues; }
    qsizetype moreIssues() const { return m_moreIssues; }
    void setIssues(const QList<SyntaxIssue>& issues, qsizetype more);
    SyntaxIssue::Source issueSource() const { return m_issueSource; }
    void setIssueSource(SyntaxIssue::Source source);
    // Why the syntax check could not run, or that it has none for the language.
    const std::optional<QString>& checkNote() const { return m_checkNote; }
    void setCheckNote(const std::optional<QString>& note);
    // What the editor has selected; none for a caret.
    const std::optional<LineSelection>& selection() const { return m_selection; }
    void setSelection(const std::optional<LineSelection>& selection);
    // The changes the editor last found against the base, and the one it
    // stepped to (counted from 0).
    int hunkCount() const { return m_hunkCount; }
    const std::optional<int>& currentHunk() const { return m_currentHunk; }
    void setHunks(int count, std::optional<int> current);
    // The merge-conflict regions the editor last found in its text.
    int conflictCount() const { return m_conflictCount; }
    void setConflictCount(int count);
    // Why the file's language server is not serving, in the user's words.
    const std::optional<QString>& serverNote() const { return m_serverNote; }
    void setServerNote(const std::optional<QString>& note);
    // The file's language server's tools are being fetched.
    bool isFetchingServer() const { return m_isFetchingServer; }
    void setFetchingServer(bool fetching);
    // The wait before the next syntax check, started again by every edit.
    QTimer& checkTimer() { return m_checkTimer; }
    // Counts checks started and cancelled; a result applies only while its
    // number is still the latest.
    quint64 checkGeneration() const { return m_checkGeneration; }
    quint64 nextCheckGeneration() { return ++m_checkGeneration; }
    // Which issue the next step through them shows; only grows.
    int takeNextIssue() { return m_nextIssue++; }

Q_SIGNALS:
    void changed();

private:
    // Stores `value` and tells observers when it differs.
    template <typename T> void assign(T& field, const T& value)
    {
        if (value == field)
            return;
        field = value;
        Q_EMIT changed();
    }

    // The disk text with "\r\n" made "\n", as the editor shows it: made
    // once per disk text, so the test after every keystroke compares
    // lengths first and copies nothing.
    void keepShownDisk();

    CodeDocument m_document;
    std::optional<QString> m_shownDisk;
    bool m_isPreview = false;
    DiffEditorProxy m_editor;
    Debounce m_draftWrite{*this};
    QList<SyntaxIssue> m_issues;
    qsizetype m_moreIssues = 0;
    SyntaxIssue::Source m_issueSource = SyntaxIssue::Source::syntaxCheck;
    std::optional<QString> m_checkNote;
    std::optional<LineSelection> m_selection;
    int m_hunkCount = 0;
    std::optional<int> m_currentHunk;
    int m_conflictCount = 0;
    std::optional<QString> m_serverNote;
    bool m_isFetchingServer = false;
    QTimer m_checkTimer;
    quint64 m_checkGeneration = 0;
    int m_nextIssue = 0;
};
