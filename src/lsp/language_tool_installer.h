#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Fetches the language servers a developer usually lacks, at pinned versions,
// into the tools folder "LanguageServers" in the data folder, and says where
// each executable lies. The native TypeScript compiler comes as one registry
// tarball checked against a pinned digest; the other tools are installed by
// `npm ci` from a manifest and lock file shipped with the app, so npm fetches
// exactly what the lock lists and runs no package scripts.
//
// Every install is prepared in a temporary folder ".fetching-<tool>-<UUID>"
// inside the tools folder and reaches "<tool>-<version>" by one move. Two
// requests for the same tool share one install; installs of different tools run
// side by side.
class LanguageToolInstaller {
public:
    enum class Tool { typescript, typescriptLegacy, intelephense, web };

    static QString rawValue(Tool tool);
    static std::optional<Tool> tool(QStringView rawValue);

    // The pinned tarball.
    struct Download {
        QUrl url;
        // "sha512-" and the padded Base64 text of the tarball's SHA-512 digest.
        QString integrity;
        QString version;
    };

    // What npm installs for one tool.
    struct NpmPin {
        QByteArray packageJSON;
        QByteArray lock;
        QString version;
    };

    struct Pins {
        Download typescript;
        QHash<Tool, NpmPin> npm;

        // The fixed tarball and, for each npm tool whose manifest and lock file
        // can both be read from the app's tool-locks folder, its pin. A tool
        // without them is left out.
        static Pins fromResources();
        static Pins fromFolder(const QString& locksFolder);
    };

    // Why a tool could not be had. The messages are sentence ends that follow a
    // lead-in naming the language ("TypeScript is checked for syntax only: its
    // language server couldn't be had — ").
    class Failure {
    public:
        enum class Kind {
            download,
            install,
            needsNode,
            fingerprint,
            // A file operation of the install failed; the text is the system's
            // description of it.
            fileSystem,
        };

        static Failure download(QString text) { return {Kind::download, std::move(text)}; }
        static Failure install(QString text) { return {Kind::install, std::move(text)}; }
        static Failure needsNode() { return {Kind::needsNode, {}}; }
        static Failure fingerprint() { return {Kind::fingerprint, {}}; }
        static Failure fileSystem(QString description) { return {Kind::fileSystem, std::move(description)}; }

        Kind kind() const { return m_kind; }
        const QString& text() const { return m_text; }
        QString message() const;

        friend bool operator==(const Failure&, const Failure&) = default;

    private:
        Failure(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

        Kind m_kind;
        QString m_text;
    };

    template <typename T> using Result = std::expected<T, Failure>;
    // Fetches a tarball's bytes; blocks its calling thread.
    using DownloadFunction = std::function<Result<QByteArray>(const QUrl& url)>;
    // Installs the npm packages of a folder that holds "package.json" and
    // "package-lock.json"; blocks its calling thread.
    using InstallFunction = std::function<Result<void>(const QString& folder)>;

    LanguageToolInstaller(QString folder, Pins pins, DownloadFunction download, InstallFunction installer);
    // Waits for the installs under way.
    ~LanguageToolInstaller();

    LanguageToolInstaller(const LanguageToolInstaller&) = delete;
    LanguageToolInstaller& operator=(const LanguageToolInstaller&) = delete;

    // The app's installer: "LanguageServers" in the data folder, the shipped
    // pins, fetch() and npmInstall(). Made on first use.
    static LanguageToolInstaller& shared();

    const QString& folder() const { return m_folder; }

    // "<folder>/<tool>-<version>", the version "0" for an npm tool without pin.
    QString installFolder(Tool tool) const;
    // "lib/tsc" in the install folder for the native compiler, whatever the
    // command; "node_modules/.bin/<command>" there for the others. Whether an
    // executable file is there says whether the tool is installed.
    QString executable(Tool tool, const QString& command) const;

    // The executable for `command`, installing the tool first when it is not
    // there. A tool already in place gives a finished future and touches
    // nothing on disk, except that the web tool gets its script library link
    // when an install made before the link lacks it. Any thread.
    QFuture<Result<QString>> ensure(Tool tool, const QString& command);

    // The HTML server reads TypeScript's library files (the types of
    // `document`, `Math` and the like in a page's scripts) from
    // "node_modules/node_modules/typescript/lib", a path it builds from its
    // own folder for a layout that an npm install never has. This links that
    // path, under the npm install in `folder`, to the TypeScript the server
    // runs with; nothing is done where the link already leads there or no
    // TypeScript is installed.
    static Result<void> linkScriptLibrary(const QString& folder);

    // The default download: a plain GET of at most 256 MiB; a status other
    // than 200 fails with "the server said <status>".
    static Result<QByteArray> fetch(const QUrl& url);
    // The default installer: `npm ci --ignore-scripts` with npm found through
    // the tool lookup and run in the tool environment, for at most ten minutes.
    static Result<void> npmInstall(const QString& folder);
    // What npmInstall runs once npm is found: `npm` is its path.
    static Result<void> npmCi(const QString& npm, const QString& folder);

private:
    Result<QString> install(Tool tool);
    Result<QString> fetchTypeScript(const QString& temporary);
    void removeOlderInstalls(Tool tool, const QString& destination);

    const QString m_folder;
    const Pins m_pins;
    const DownloadFunction m_download;
    const InstallFunction m_installer;

    // A request waiting for the install of its tool.
    struct Waiter {
        QString executable;
        QString command;
        std::shared_ptr<QPromise<Result<QString>>> promise;
    };

    std::mutex m_lock;
    // For each tool with an install under way, the requests that wait for it.
    std::map<Tool, std::vector<Waiter>> m_inFlight;
    // One thread per tool at most, since each tool has at most one install
    // under way. Last, so it is emptied before the rest goes.
    QThreadPool m_pool;
};
