#pragma once

// A language server of the test peers (tests/peers), started as the app would
// start an installed one: with the test process's environment. Only for test
// folders that link the language server client.

#include "lsp/language_server_launch.h"
#include "lsp/language_servers.h"
#include "text/tools.h"

#include <QProcessEnvironment>
#include <QString>

// The program of a peer's server, such as "vscode-css-language-server".
inline QString peerLanguageServer(const QString& name)
{
    return QStringLiteral(TAVRIN_TEST_PEERS) + QStringLiteral("/.bin/") + name;
}

// Finds every server entry at `executable`, run with "--stdio".
inline LanguageServers::Locate locatePeer(const QString& executable)
{
    return [executable](const LanguageServerSpec&, const QString&, const std::function<void()>&, RepositoryTrust) {
        Tools::Environment environment;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& name : system.keys())
            environment.insert(name, system.value(name));
        return std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>(
            LanguageServerLaunch{executable, {QStringLiteral("--stdio")}, environment, JSON()});
    };
}
