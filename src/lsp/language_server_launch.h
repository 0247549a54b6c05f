#pragma once

#include "lsp/json.h"
#include "lsp/language_server_spec.h"
#include "lsp/language_tool_installer.h"
#include "text/repository_trust.h"
#include "text/tools.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

// How to start one language server: the program, its arguments, its whole
// environment and the initialization options for its session.
struct LanguageServerLaunch {
    QString executable;
    QStringList arguments;
    Tools::Environment environment;
    JSON initializationOptions;

    // Finds or installs the server entry's program for `root`. For TypeScript a
    // trusted repository's own compiler comes first (its native compiler, or
    // the separate server that drives its JavaScript implementation, falling
    // back to the installed compiler when that server cannot be had); a
    // repository that is not trusted gets the installed compiler, so none of
    // its code runs. `onFetch` is called, from this thread, just before an
    // install that has something to fetch. Blocks until the tool is there:
    // call it off the interface thread.
    static std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>
    locate(const LanguageServerSpec& spec, const QString& root, LanguageToolInstaller& installer,
           const std::function<void()>& onFetch, RepositoryTrust trust);
};
