#include "lsp/language_server_launch.h"

#include "lsp/tool_environment.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

using Tool = LanguageToolInstaller::Tool;
using Result = std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>;

LanguageServerLaunch launchOf(const QString& executable, QStringList arguments, JSON initializationOptions)
{
    return {executable, std::move(arguments), toolEnvironment(executable), std::move(initializationOptions)};
}

// The installed tool's executable, fetched first when it is not there.
LanguageToolInstaller::Result<QString> installed(LanguageToolInstaller& installer, Tool tool, const QString& command,
                                                 const std::function<void()>& onFetch)
{
    const QFileInfo present(installer.executable(tool, command));
    if (!(present.isFile() && present.isExecutable()) && onFetch)
        onFetch();
    return installer.ensure(tool, command).result();
}

} // namespace

Result LanguageServerLaunch::locate(const LanguageServerSpec& spec, const QString& root,
                                    LanguageToolInstaller& installer, const std::function<void()>& onFetch,
                                    RepositoryTrust trust)
{
    if (spec.tool != Tool::typescript) {
        const auto executable = installed(installer, spec.tool, spec.command, onFetch);
        if (!executable)
            return std::unexpected(executable.error());
        return launchOf(*executable, spec.arguments, spec.initializationOptions);
    }

    const QStringList compilerArguments{u"--lsp"_s, u"--stdio"_s};
    using Kind = LanguageServerSpec::ProjectTypeScript::Kind;
    const auto own = trust == RepositoryTrust::trusted ? LanguageServerSpec::projectTypeScript(root) : std::nullopt;
    if (own && own->kind == Kind::native)
        return launchOf(own->executable, compilerArguments, nullptr);
    if (own && own->kind == Kind::tsserver) {
        // A failure here is dropped: the installed compiler still serves.
        const auto server = installed(installer, Tool::typescriptLegacy, u"typescript-language-server"_s, onFetch);
        if (server)
            return launchOf(*server, {u"--stdio"_s}, spec.initializationOptions);
    }
    const auto compiler = installed(installer, Tool::typescript, u"tsc"_s, onFetch);
    if (!compiler)
        return std::unexpected(compiler.error());
    return launchOf(*compiler, compilerArguments, nullptr);
}
