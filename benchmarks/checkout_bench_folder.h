#pragma once

#include "bench_git.h"
#include "code/workspace/code_workspace.h"
#include "platform/defaults.h"

#include <QTemporaryDir>

#include <optional>

// What the benchmarks over a checkout share: a scratch home with git set up
// as the reference runs it, and a code workspace that keeps its settings and
// drafts there.
class CheckoutBenchFolder {
public:
    CheckoutBenchFolder() : m_git(m_dir.isValid() ? BenchGit::in(m_dir.path()) : std::nullopt) {}

    // False when there is no scratch folder or no git to compare with.
    bool isValid() const { return m_git.has_value(); }
    const BenchGit& git() const { return *m_git; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The workspace, made at the first call: the repositories it opens are
    // made before it.
    CodeWorkspace& workspace()
    {
        if (!m_workspace)
            m_workspace.emplace(m_settings, Drafts(path(QStringLiteral("drafts"))));
        return *m_workspace;
    }

private:
    QTemporaryDir m_dir;
    std::optional<BenchGit> m_git;
    Defaults m_settings{path(QStringLiteral("settings.ini"))};
    std::optional<CodeWorkspace> m_workspace;
};
