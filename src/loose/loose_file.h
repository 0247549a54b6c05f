#pragma once

#include "code/assist/language_assist.h"
#include "code/workspace/decoded_text.h"
#include "code/workspace/diff_editor_proxy.h"
#include "code/workspace/drafts.h"
#include "editor/editor_command_target.h"
#include "loose/loose_language_root.h"
#include "lsp/language_servers.h"
#include "lsp/language_trust.h"
#include "text/syntax_check_result.h"
#include "text/syntax_issue.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class LanguageServer;
struct LSPLocation;

// The document of a window of its own: one text file read once, handed to an
// editor, tracked for unsaved edits and written back in the encoding and line
// breaks it was read with. It also follows the file on disk (a size-and-date
// poll while its view is shown: a clean document takes the new text, a dirty
// one waits for the user) and gathers the file's problems, from an outside
// check or, where the user allows it, from a language server. The window and
// its view only read its state and call its operations.
//
// Interface thread only; it lives as long as its window.
class LooseFile : public EditorCommandTarget {
    Q_OBJECT

public:
    // A change on disk the user has not settled yet.
    enum class DiskChange { changed, deleted };

    // The size and modification time last seen; none once the file is gone.
    struct Stamp {
        qint64 size = 0;
        QDateTime modified;

        static std::optional<Stamp> read(const QString& path);
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    // The waits and outside peers of a document, replaceable by tests.
    struct Options {
        // Where the language-tools answers are kept; without it every folder
        // stays undecided and no server runs.
        std::optional<LanguageTrust> trust;
        std::chrono::milliseconds poll{1000};
        // The outside check runs this long after typing pauses.
        std::chrono::milliseconds checkDelay{600};
        std::function<SyntaxCheckResult(const QString& text, const QString& path, const QString& root,
                                        RepositoryTrust trust)>
            syntaxCheck = &SyntaxCheckResult::check;
        std::function<std::unique_ptr<LanguageServers>(const QString& folder, std::function<RepositoryTrust()> trust)>
            makeLanguageServers;
    };

    static constexpr qint64 maximumTextSize = 4'194'304;
    static const QString notTextMessage;
    static const QString overSizeMessage;

    // Reads the file at `url` (made standard: "." and ".." resolved, links
    // kept) and hands its text to the editor. `defaults` keeps "codeWraps" and
    // must outlive the document.
    LooseFile(const QUrl& url, Defaults& defaults);
    LooseFile(const QUrl& url, Defaults& defaults, Options options);
    ~LooseFile() override;

    const QUrl& url() const { return m_url; }
    QString path() const { return m_url.toLocalFile(); }
    const QString& disk() const { return m_disk; }
    const std::optional<QString>& unreadable() const { return m_unreadable; }
    bool isDirty() const { return m_isDirty; }
    const std::optional<DiskChange>& diskChange() const { return m_diskChange; }
    // The user has seen the deletion: the text stays unsaved.
    void acknowledgeDeletion();
    const std::optional<QString>& problem() const { return m_problem; }
    // Why the last answer about language tools was not kept; none once one is.
    const std::optional<QString>& answerProblem() const { return m_answerProblem; }
    int hunkCount() const { return m_hunkCount; }
    const std::optional<int>& currentHunk() const { return m_currentHunk; }
    const QList<SyntaxIssue>& issues() const { return m_issues; }
    // Findings left out of `issues`.
    qsizetype moreIssues() const { return m_moreIssues; }
    const std::optional<QString>& checkNote() const { return m_checkNote; }
    SyntaxIssue::Source issueSource() const { return m_issueSource; }
    const std::optional<QString>& serverNote() const { return m_serverNote; }
    bool isFetchingServer() const { return m_isFetchingServer; }
    LanguageTrust::Answer languageTools() const { return m_languageTools; }
    const LooseLanguageRoot& languageRoot() const { return m_languageRoot; }
    const LineEndings& lineEndings() const { return m_lineEndings; }
    TextEncoding encoding() const { return m_encoding; }
    DiffEditorProxy& editor() { return m_editor; }
    LanguageServers* languageServers() const { return m_languageServers.get(); }
    // The editor's completion, hover and definitions while a server may run.
    const LanguageAssist* assist() const { return m_editor.assist.get(); }
    // The editor's text: the shown view's, else the text waiting for it.
    std::optional<QString> editorText() const;

    // EditorCommandTarget
    bool canSave() const override;
    bool wraps() const override { return m_wraps; }
    // Stores the value under "codeWraps" on every call.
    void setWraps(bool wraps) override;
    // Writes the editor's text; true when nothing unsaved is left, false when
    // the save was refused (a change on disk, no Latin-1 form) or failed.
    bool save() override;

    // Disk changes.
    void startWatching();
    bool isWatching() const { return m_watch.isActive(); }
    // One look at the file: a new stamp with other text reloads a clean
    // document and marks a dirty one; a missing file marks it deleted.
    void checkDisk();
    // "Use the version on disk": the edits go.
    void reload();
    // "Keep mine": the file's text becomes the base, the edits stay.
    void keepMine();

    // The unsaved text as a draft of the file named in its folder; none when
    // nothing is unsaved.
    std::optional<Drafts::Draft> draft(const QDateTime& now) const;
    // Takes a draft kept when the app last ended without asking: its text
    // becomes the unsaved edits over the file's, and a file changed since
    // the draft shows as changed on disk, one deleted since as deleted. A
    // draft of the file's own text, or of an unreadable file, changes nothing.
    void restoreDraft(const Drafts::Draft& draft);

    // Language tools.
    bool offersLanguageTools() const;
    void answerLanguageTools(LanguageTrust::Answer answer);
    void setWantsLanguage(bool wants) { m_wantsLanguage = wants; }
    void startLanguage();
    void retryLanguage();
    void showNextIssue();
    // Opens a place a server named: here, or in a window of its own; set by
    // the window manager.
    std::function<void(const QString& path, int line, TextRange range)> openElsewhere;

    // The window closes: the watch, the check and the servers end.
    void stop();

Q_SIGNALS:
    // Any state the view shows changed.
    void changed();
    // The unsaved text, or the file's text it lies over, may have changed:
    // an edit, a save, a reload, a restored draft, the file gone or back.
    void unsavedChanged();

private:
    void load();
    // The file's text, or the note that says why it has none.
    std::expected<DecodedText, QString> readText() const;
    void editorChanged();
    void hunksChanged(int count, std::optional<int> current);
    using Scroll = DiffEditorSurface::Scroll;
    // The file's text as the base, `text` over it.
    void loadEditor(Scroll scroll, const QString& text);
    void setDirty(bool dirty);
    void setDiskChange(std::optional<DiskChange> change);
    void setProblem(std::optional<QString> problem);
    void setAnswerProblem(std::optional<QString> problem);
    void notify();

    void scheduleCheck(std::chrono::milliseconds delay);
    void runCheck(quint64 generation);
    void applyCheck(const SyntaxCheckResult& result);
    void showIssues(QList<SyntaxIssue> issues, qsizetype more);
    bool serverHandlesIssues() const;
    RepositoryTrust repositoryTrust() const;
    void applyLanguageTools();
    void trustChanged(const QString& repository);
    void makeServers();
    struct ServerDocument {
        LanguageServer* server;
        QUrl url;
    };
    std::optional<ServerDocument> serverAndDocument() const;
    void sendChange();
    void refreshServerNote();
    void serverIssuesArrived(const QString& path, const LanguageServer::Issues& issues);
    void serversChanged();
    void dropServerIssues();
    void stopLanguage();
    void openLocation(const LSPLocation& location);
    void reveal(int line, TextRange range);

    QUrl m_url;
    QString m_disk;
    std::optional<QString> m_unreadable;
    bool m_isDirty = false;
    std::optional<DiskChange> m_diskChange;
    std::optional<QString> m_problem;
    std::optional<QString> m_answerProblem;
    int m_hunkCount = 0;
    std::optional<int> m_currentHunk;
    QList<SyntaxIssue> m_issues;
    qsizetype m_moreIssues = 0;
    std::optional<QString> m_checkNote;
    SyntaxIssue::Source m_issueSource = SyntaxIssue::Source::syntaxCheck;
    std::optional<QString> m_serverNote;
    bool m_isFetchingServer = false;
    LanguageTrust::Answer m_languageTools = LanguageTrust::Answer::undecided;
    bool m_wraps = false;
    DiffEditorProxy m_editor;
    Defaults& m_defaults;
    Options m_options;
    LineEndings m_lineEndings;
    TextEncoding m_encoding = TextEncoding::utf8;
    std::optional<Stamp> m_stamp;
    QTimer m_watch;
    QTimer m_checkWait;
    quint64 m_checkGeneration = 0;
    int m_nextIssue = 0;
    LooseLanguageRoot m_languageRoot;
    std::unique_ptr<LanguageServers> m_languageServers;
    bool m_wantsLanguage = false;
};
