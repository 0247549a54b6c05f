#pragma once

#include "lsp/json.h"
#include "lsp/language_tool_installer.h"
#include "text/hyphens.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One of the language servers the app knows: TypeScript (with JavaScript),
// PHP, CSS and HTML. Per-server state everywhere is keyed by `id`.
struct LanguageServerSpec {
    QString id;
    // Shown to the user; begins the notes about the server.
    QString name;
    // The installed tool's command; names the server in its stop reasons.
    QString command;
    QStringList arguments;
    LanguageToolInstaller::Tool tool;
    // Lower-cased file extension (no dot) to the protocol's language id.
    QHash<QString, QString> languages;
    // Goes into "initialize" when the installed tool is started with it.
    JSON initializationOptions;
    // Pushed after the handshake and answered to configuration requests.
    JSON settings;
    // The editor counts "-" as part of a word when it completes.
    Hyphens hyphens = Hyphens::split;
    // The editor turns an accepted function completion into a call snippet.
    bool completesCalls = false;

    // A project's own TypeScript: its native compiler, or the JavaScript
    // implementation that a separate server drives.
    struct ProjectTypeScript {
        enum class Kind { native, tsserver };
        Kind kind;
        // The native compiler's executable; empty for tsserver.
        QString executable;

        friend bool operator==(const ProjectTypeScript&, const ProjectTypeScript&) = default;
    };

    struct Match {
        const LanguageServerSpec* spec;
        QString languageID;
    };

    // The four servers, in this order: typescript, php, css, html. Built once.
    static const QList<LanguageServerSpec>& all();

    // The server for a file, by the lower-cased extension of its last path
    // component; none without an extension or for an unknown one.
    static std::optional<Match> matching(QStringView path);

    // What "node_modules/typescript" in `root` holds: tsserver when it has
    // "lib/tsserver.js" (whatever its version); for a native package (version
    // 7 or later) the first executable of the per-platform compiler and the
    // package's "bin/tsc"; otherwise none. Never fails.
    static std::optional<ProjectTypeScript> projectTypeScript(const QString& root);
    // Whether the package's "package.json" has a "version" text whose leading
    // digits read as a number above 6.
    static bool isNativeTypeScript(const QString& packageFolder);

    // "Tavrin/<name>" in the user's cache folder; nothing is made.
    static QString cachesPath(const QString& name);
};
