#pragma once

#include "code/workspace/diff_editor_surface.h"
#include "text/repository_trust.h"
#include "text/syntax_check_result.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class LanguageTools;
class OpenFile;
class OpenTabs;
class RepositoryCheckouts;

// The issues the tabs show when their language server shows none: each
// tab's text is checked on the pool a while after its last edit, and only
// the newest check of a tab still open applies.
class TabIssues : public QObject {
    Q_OBJECT

public:
    // All three outlive the issues.
    TabIssues(const RepositoryCheckouts& checkouts, const OpenTabs& tabs, const LanguageTools& languageTools,
              QObject* parent = nullptr);

    // The note of a file whose language the editor colours but the syntax
    // check does not know.
    static const QString uncheckedNote;
    // The check itself, run on the pool; replaceable by tests.
    std::function<SyntaxCheckResult(const QString& text, const QString& path, const QString& root,
                                    RepositoryTrust trust)>
        syntaxCheck = &SyntaxCheckResult::check;

    // Checks the tab's current text after `delay`, replacing a pending check;
    // not for an unreadable file, nor while its server's issues stand.
    void runSyntaxCheck(OpenFile* tab, std::chrono::milliseconds delay);
    // A pending check of the tab is dropped, and a running one's result.
    void cancelSyntaxCheck(OpenFile* tab);
    // Shows the selected tab's next issue in its editor, going round.
    void revealNextIssue();
    // Shows `text` in the tab's editor against its base; new text, so its
    // issues are looked for again at once.
    void loadEditor(OpenFile* tab, const QString& text, DiffEditorSurface::Scroll scroll);

Q_SIGNALS:
    // A check's result changed what the selected tab shows.
    void selectedIssuesChanged();

private:
    void applyCheckResult(OpenFile* tab, quint64 generation, const SyntaxCheckResult& result);

    const RepositoryCheckouts& m_checkouts;
    const OpenTabs& m_tabs;
    const LanguageTools& m_languageTools;
};
