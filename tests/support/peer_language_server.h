#pragma once

#include "lsp/language_server_launch.h"
#include "lsp/language_servers.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>

#include <expected>
#include <optional>

// A language server of the test peers (npm packages installed for the tests),
// found where the peers are installed; none when they are not.
inline std::optional<QString> peerLanguageServer(const QString& command)
{
    const QString executable = QStringLiteral(TAVRIN_TEST_PEERS) + QStringLiteral("/.bin/") + command;
    return QFileInfo(executable).isExecutable() ? std::optional(executable) : std::nullopt;
}

// Locates every server of a folder's servers at `executable`, started over
// standard streams with this process's whole environment, as the app starts
// an installed tool.
inline LanguageServers::Locate peerLocate(const QString& executable)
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
