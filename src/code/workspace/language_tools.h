#pragma once

#include "code/assist/language_assist.h"
#include "lsp/language_servers.h"
#include "lsp/language_trust.h"
#include "lsp/lsp_location.h"
#include "lsp/symbol_outline.h"
#include "lsp/text_change.h"
#include "text/repository_trust.h"
#include "text/syntax_issue.h"
#include "text/text_range.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CheckoutScan;
class Defaults;
class OpenFile;

// The language help of a workspace's tabs: the language servers of the
// current checkout, whether the open repository may run them, and the issues
// a running server finds in a tab. It lives on the interface thread with the
// tabs it serves; the workspace that owns it tells it how to reach them.
class LanguageTools : public QObject {
    Q_OBJECT

public:
    // The answers are known per window in `defaults`, which must outlive the
    // tools; `scan` is the owner's scan of the current checkout.
    LanguageTools(Defaults& defaults, const CheckoutScan& scan, QObject* parent = nullptr);
    ~LanguageTools() override;

    // The owner's open tabs, in order; set by the owner.
    std::function<QList<OpenFile*>()> tabs;
    // The folder whose repository the answer belongs to; set by the owner.
    std::function<std::optional<QString>()> repositoryFolder;
    // Opens a file of the checkout in a kept tab, or selects its tab; set by
    // the owner.
    std::function<void(const QString& path)> openKept;
    // Files outside the checkout's known files open there, at a line and a
    // stretch of it; set by the window. Nothing opens without it.
    std::function<void(const QString& file, int line, TextRange range)> openLooseFileAt;
    // Replaces how new collections find their servers' programs; for tests.
    LanguageServers::Locate locate;

    // Where the answers are kept; set once by the window that makes the
    // workspace. Without it every repository stays undecided and no language
    // tool runs.
    void setTrust(LanguageTrust trust);
    // The answer for the open repository.
    LanguageTrust::Answer answer() const { return m_answer; }
    // The trust the answer gives the repository's tools.
    RepositoryTrust trust() const;
    // The open repository's key for its answer: its main working tree and the
    // identity of its git folder.
    std::optional<QString> trustKey() const;
    // Undecided, with a tab whose file has a language server.
    bool isWanted() const;
    // The user's answer: stored, then applied.
    void setAnswer(LanguageTrust::Answer answer);
    // Opens the tabs in their servers when allowed, else stops every server
    // and lets the syntax check speak again.
    void apply(LanguageTrust::Answer answer);
    // Replaces the current checkout's servers with none running for `root`,
    // and reads the answer again.
    void reset(const QString& root);
    // Stops every server of the checkout that closes; none run until the
    // next `reset`.
    void stopServers();
    LanguageServers* servers() const { return m_servers.get(); }

    // Starts the tab's server when needed and opens its document there.
    void installAssist(OpenFile* tab);
    // The tab's text changed (by `change` when it is known), was saved, or
    // the tab closes.
    void sync(OpenFile* tab, const std::optional<TextChange>& change);
    void notifySaved(OpenFile* tab);
    void close(OpenFile* tab);
    // The running server that has the tab's document open, with the
    // document's address; what the tab's language help asks.
    std::optional<LanguageAssist::Target> assistTarget(const OpenFile* tab) const;
    // The user tries the tab's server again: its failures are forgotten and
    // every tab of its language asks for it anew.
    void refreshAssists(OpenFile* tab);
    // A place a server named, such as a definition: in a kept tab when it is
    // a file of the checkout, else in a window of its own when it exists.
    void openLocation(const LSPLocation& location);
    // The document's symbols from its running server; nothing without one,
    // or when the request fails.
    void serverSymbols(const OpenFile* tab, std::function<void(std::optional<SymbolOutline::Listed>)> done) const;
    // The tab's issues are its running server's.
    bool hasServerIssues(const OpenFile* tab) const;

Q_SIGNALS:
    // `answer` changed.
    void answerChanged();
    // A server's issues now show in the tab: a syntax check waiting for it
    // is not wanted.
    void serverIssuesShown(OpenFile* tab);
    // The tab shows its server's issues no more: the syntax check speaks
    // again.
    void serverIssuesDropped(OpenFile* tab);

private:
    // An answer was stored for `key`, maybe in another window.
    void trustChanged(const QString& key);
    LanguageTrust::Answer storedAnswer() const;
    void setCurrent(LanguageTrust::Answer answer);
    QUrl documentURL(const OpenFile* tab) const;
    LanguageServer* readyServer(const OpenFile* tab) const;
    void refreshServerState(OpenFile* tab);
    // Opens in `server` every open tab served by the server of `path`.
    void openTabsIn(LanguageServer& server, const QString& path);
    void dropServerIssues(OpenFile* tab);
    void serversChanged();
    void receiveServerIssues(const LanguageServer::Issues& issues, const QString& path);
    // The open tab with this path.
    OpenFile* tab(const QString& path) const;
    // The tab or scanned path a server means by `path`, letter case aside.
    std::optional<QString> tabPath(const QString& path) const;

    Defaults& m_defaults;
    const CheckoutScan& m_scan;
    std::optional<LanguageTrust> m_trust;
    LanguageTrust::Answer m_answer = LanguageTrust::Answer::undecided;
    std::unique_ptr<LanguageServers> m_servers;
};
