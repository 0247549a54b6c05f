#pragma once

#include "code/search/search_match.h"
#include "code/search/search_options.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class CheckoutScan;
class OpenTabs;
class RepositoryCheckouts;
class WorkspaceMessages;

// Replacing across the current checkout's files, one run at a time: a run
// asked for meanwhile waits and works on what the one before wrote.
class ReplaceRuns : public QObject {
    Q_OBJECT

public:
    // All four outlive the runs.
    ReplaceRuns(const RepositoryCheckouts& checkouts, OpenTabs& tabs, CheckoutScan& scan, WorkspaceMessages& messages,
                QObject* parent = nullptr);

    // Replaces what `options` finds in the files at `paths` (just `only` when
    // given) by `replacement`, a template when `options.regex` is on. An open
    // tab changes in its editor as one undo step and stays unsaved; another
    // file is rewritten in its own encoding and line breaks. Matching runs on
    // the pool under a step limit; `done` gets the number of replacements.
    void replaceInFiles(const QStringList& paths, const SearchOptions& options, const QString& replacement,
                        const std::optional<SearchMatch>& only, std::function<void(int)> done);

private:
    const RepositoryCheckouts& m_checkouts;
    OpenTabs& m_tabs;
    CheckoutScan& m_scan;
    WorkspaceMessages& m_messages;
    bool m_isReplacing = false;
    QList<std::function<void()>> m_waitingReplaces;
};
