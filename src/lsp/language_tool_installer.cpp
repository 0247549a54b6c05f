#include "lsp/language_tool_installer.h"

#include "lsp/tool_environment.h"
#include "platform/atomic_write_batch.h"
#include "platform/data_folder.h"
#include "platform/http_transport.h"
#include "platform/log.h"
#include "platform/private_folder.h"
#include "platform/uuid_text.h"
#include "text/tools.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

#include <stdio.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Tool = LanguageToolInstaller::Tool;
using Failure = LanguageToolInstaller::Failure;

constexpr std::array<QStringView, 4> rawValues = {u"typescript", u"typescript-legacy", u"intelephense", u"web"};

const QString registry = QStringLiteral("https://registry.npmjs.org");
const QString nodeAddress = QStringLiteral("https://nodejs.org");

// The native compiler for Linux on x86-64, as the registry publishes it.
constexpr QStringView typeScriptVersion = u"7.0.2";
constexpr QStringView typeScriptPath = u"/@typescript/typescript-linux-x64/-/typescript-linux-x64-7.0.2.tgz";
constexpr QStringView typeScriptIntegrity =
    u"sha512-EYdf2cNg7rgCWJnxCdJ+F3V39O8ihb37eHAu1LK8oAFizgTQbPOK7zHHXbPt8rX24COqODXeI3sIf0fCXG7H/A==";

struct NpmVersion {
    Tool tool;
    QStringView version;
};
constexpr std::array npmVersions = {NpmVersion{Tool::intelephense, u"1.18.5"}, NpmVersion{Tool::web, u"4.10.0"},
                                    NpmVersion{Tool::typescriptLegacy, u"6.0.2"}};

constexpr auto downloadIdleLimit = 60s;
// The pinned compiler's archive is some tens of megabytes; the cap leaves it
// ample room and keeps a server that sends without end out of the memory.
constexpr qint64 downloadLimit = qint64(256) << 20;
constexpr auto tarLimit = 120s;
constexpr auto npmLimit = 600s;

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

LanguageToolInstaller::Result<void> writeFile(const QString& path, const QByteArray& bytes)
{
    if (auto replaced = AtomicWriteBatch::replace(QFile::encodeName(path), bytes); !replaced)
        return std::unexpected(
            Failure::fileSystem(QStringLiteral("The file %1 couldn't be written (%2)").arg(path, replaced.error())));
    return {};
}

// Removes a temporary folder when the install it served ends, however it ends.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(QString path) : m_path(std::move(path)) {}
    ~RemovedAtEnd() { QDir(m_path).removeRecursively(); }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    QString m_path;
};

// The last line of npm's error output that holds more than spaces and tabs.
std::optional<QString> lastMeaningfulLine(const QString& errorOutput)
{
    const QStringList lines = errorOutput.split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const bool blank = std::ranges::all_of(*line, [](QChar c) { return c == u' ' || c == u'\t'; });
        if (!blank)
            return *line;
    }
    return std::nullopt;
}

} // namespace

QString LanguageToolInstaller::rawValue(Tool tool)
{
    return rawValues[size_t(tool)].toString();
}

std::optional<LanguageToolInstaller::Tool> LanguageToolInstaller::tool(QStringView rawValue)
{
    for (size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == rawValue)
            return Tool(i);
    }
    return std::nullopt;
}

QString LanguageToolInstaller::Failure::message() const
{
    switch (m_kind) {
    case Kind::download:
        return QStringLiteral("it couldn't be downloaded (") + m_text + QStringLiteral(").");
    case Kind::install:
        return QStringLiteral("npm couldn't install it (") + m_text + QStringLiteral(").");
    case Kind::needsNode:
        return QStringLiteral("it runs on Node, which isn't on this computer. Install Node from ") + nodeAddress +
               QStringLiteral(", then open the file again.");
    case Kind::fingerprint:
        return QStringLiteral("what was downloaded wasn't what Tavrin expects, so it wasn't used.");
    case Kind::fileSystem:
        return m_text + u'.';
    }
    return {};
}

LanguageToolInstaller::Pins LanguageToolInstaller::Pins::fromResources()
{
    return fromFolder(QStringLiteral(TAVRIN_LSP_TOOL_LOCKS));
}

LanguageToolInstaller::Pins LanguageToolInstaller::Pins::fromFolder(const QString& locksFolder)
{
    Pins pins{.typescript = {QUrl(registry + typeScriptPath.toString()), typeScriptIntegrity.toString(),
                             typeScriptVersion.toString()}};
    for (const NpmVersion& entry : npmVersions) {
        const QString folder = locksFolder + u'/' + rawValue(entry.tool);
        const std::optional<QByteArray> manifest = readWhole(folder + QStringLiteral("/package.json"));
        const std::optional<QByteArray> lock = readWhole(folder + QStringLiteral("/package-lock.json"));
        if (manifest && lock)
            pins.npm.insert(entry.tool, {*manifest, *lock, entry.version.toString()});
    }
    return pins;
}

LanguageToolInstaller::LanguageToolInstaller(QString folder, Pins pins, DownloadFunction download,
                                             InstallFunction installer)
    : m_folder(std::move(folder)), m_pins(std::move(pins)), m_download(std::move(download)),
      m_installer(std::move(installer))
{
    m_pool.setMaxThreadCount(int(rawValues.size()));
}

LanguageToolInstaller::~LanguageToolInstaller()
{
    m_pool.waitForDone();
}

LanguageToolInstaller& LanguageToolInstaller::shared()
{
    static LanguageToolInstaller installer(dataFolder() + QStringLiteral("/LanguageServers"), Pins::fromResources(),
                                           &LanguageToolInstaller::fetch, &LanguageToolInstaller::npmInstall);
    return installer;
}

QString LanguageToolInstaller::installFolder(Tool tool) const
{
    QString version = QStringLiteral("0");
    if (tool == Tool::typescript)
        version = m_pins.typescript.version;
    else if (const auto pin = m_pins.npm.constFind(tool); pin != m_pins.npm.cend())
        version = pin->version;
    return m_folder + u'/' + rawValue(tool) + u'-' + version;
}

QString LanguageToolInstaller::executable(Tool tool, const QString& command) const
{
    if (tool == Tool::typescript)
        return installFolder(tool) + QStringLiteral("/lib/tsc");
    return installFolder(tool) + QStringLiteral("/node_modules/.bin/") + command;
}

QFuture<LanguageToolInstaller::Result<QString>> LanguageToolInstaller::ensure(Tool tool, const QString& command)
{
    const QString path = executable(tool, command);
    if (Tools::isExecutableFile(path)) {
        if (tool == Tool::web) {
            if (const Result<void> linked = linkScriptLibrary(installFolder(tool)); !linked)
                qCWarning(lcLsp).noquote() << linked.error().message();
        }
        return QtFuture::makeReadyFuture(Result<QString>(path));
    }

    auto promise = std::make_shared<QPromise<Result<QString>>>();
    promise->start();
    QFuture<Result<QString>> future = promise->future();

    std::lock_guard guard(m_lock);
    const auto running = m_inFlight.find(tool);
    if (running != m_inFlight.end()) {
        running->second.push_back({path, command, std::move(promise)});
        return future;
    }
    m_inFlight[tool].push_back({path, command, std::move(promise)});
    m_pool.start([this, tool] {
        const Result<QString> installed = install(tool);
        std::vector<Waiter> waiters;
        {
            std::lock_guard guard(m_lock);
            waiters = std::move(m_inFlight[tool]);
            m_inFlight.erase(tool);
        }
        // Several commands come from one tool (the CSS and HTML servers), so
        // each request looks for its own executable once the install is done.
        for (const Waiter& waiter : waiters) {
            if (!installed)
                waiter.promise->addResult(std::unexpected(installed.error()));
            else if (!Tools::isExecutableFile(waiter.executable))
                waiter.promise->addResult(std::unexpected(
                    Failure::install(waiter.command + QStringLiteral(" isn't where it should be afterwards"))));
            else
                waiter.promise->addResult(waiter.executable);
            waiter.promise->finish();
        }
    });
    return future;
}

LanguageToolInstaller::Result<QString> LanguageToolInstaller::install(Tool tool)
{
    if (!makePrivateFolder(m_folder))
        return std::unexpected(Failure::fileSystem(QStringLiteral("The folder %1 couldn't be made").arg(m_folder)));
    const QString temporary =
        m_folder + QStringLiteral("/.fetching-") + rawValue(tool) + u'-' + uuidText(QUuid::createUuid());
    if (!QDir().mkdir(temporary))
        return std::unexpected(Failure::fileSystem(QStringLiteral("The folder %1 couldn't be made").arg(temporary)));
    const RemovedAtEnd cleanup(temporary);

    QString prepared;
    if (tool == Tool::typescript) {
        Result<QString> package = fetchTypeScript(temporary);
        if (!package)
            return package;
        prepared = *package;
    } else {
        const auto pin = m_pins.npm.constFind(tool);
        if (pin == m_pins.npm.cend())
            return std::unexpected(Failure::install(QStringLiteral("Tavrin has no versions for it")));
        if (Result<void> written = writeFile(temporary + QStringLiteral("/package.json"), pin->packageJSON); !written)
            return std::unexpected(written.error());
        if (Result<void> written = writeFile(temporary + QStringLiteral("/package-lock.json"), pin->lock); !written)
            return std::unexpected(written.error());
        if (Result<void> installed = m_installer(temporary); !installed)
            return std::unexpected(installed.error());
        if (tool == Tool::web) {
            if (Result<void> linked = linkScriptLibrary(temporary); !linked)
                return std::unexpected(linked.error());
        }
        prepared = temporary;
    }

    const QString destination = installFolder(tool);
    QDir(destination).removeRecursively();
    if (::rename(QFile::encodeName(prepared).constData(), QFile::encodeName(destination).constData()) != 0)
        return std::unexpected(
            Failure::fileSystem(QStringLiteral("%1 couldn't be moved to %2 (%3)")
                                    .arg(prepared, destination, QString::fromLocal8Bit(std::strerror(errno)))));
    removeOlderInstalls(tool, destination);
    qCWarning(lcLsp).noquote() << QStringLiteral("Fetched %1 into %2").arg(rawValue(tool), destination);
    return destination;
}

LanguageToolInstaller::Result<void> LanguageToolInstaller::linkScriptLibrary(const QString& folder)
{
    const QString modules = folder + QStringLiteral("/node_modules");
    const QString link = modules + QStringLiteral("/node_modules/typescript");
    if (QFileInfo::exists(link + QStringLiteral("/lib")))
        return {};
    // The copy the server's own require finds: one of its own before the
    // one npm hoisted beside it. The link is relative, so the install can
    // move into place.
    QString target;
    for (const QString& package :
         {QStringLiteral("vscode-langservers-extracted/node_modules/typescript"), QStringLiteral("typescript")}) {
        if (QFileInfo::exists(modules + u'/' + package + QStringLiteral("/lib"))) {
            target = QStringLiteral("../") + package;
            break;
        }
    }
    if (target.isEmpty())
        return {};
    const QString linkFolder = modules + QStringLiteral("/node_modules");
    if (!QDir().mkpath(linkFolder))
        return std::unexpected(Failure::fileSystem(QStringLiteral("The folder %1 couldn't be made").arg(linkFolder)));
    // A link that leads nowhere goes; another install may link at once.
    if (QFileInfo(link).isSymLink())
        QFile::remove(link);
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0 &&
        !(errno == EEXIST && QFileInfo::exists(link + QStringLiteral("/lib"))))
        return std::unexpected(
            Failure::fileSystem(QStringLiteral("%1 couldn't be linked to %2 (%3)")
                                    .arg(link, target, QString::fromLocal8Bit(std::strerror(errno)))));
    return {};
}

LanguageToolInstaller::Result<QString> LanguageToolInstaller::fetchTypeScript(const QString& temporary)
{
    const Result<QByteArray> bytes = m_download(m_pins.typescript.url);
    if (!bytes)
        return std::unexpected(bytes.error());

    // Checked before a byte is written: a tarball that is not the pinned one
    // never reaches the disk.
    const QString prefix = QStringLiteral("sha512-");
    const QString& integrity = m_pins.typescript.integrity;
    const QByteArray digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha512).toBase64();
    if (!integrity.startsWith(prefix) || QStringView(integrity).sliced(prefix.size()) != QLatin1StringView(digest))
        return std::unexpected(Failure::fingerprint());

    const QString tarball = temporary + QStringLiteral("/package.tgz");
    if (Result<void> written = writeFile(tarball, *bytes); !written)
        return std::unexpected(written.error());
    const auto unpacked = Tools::run(
        QStringLiteral("/usr/bin/tar"),
        {.arguments = {QStringLiteral("-xzf"), tarball, QStringLiteral("-C"), temporary}, .limit = tarLimit});
    if (!unpacked || unpacked->status != 0)
        return std::unexpected(Failure::install(QStringLiteral("its archive wouldn't open")));

    const QString package = temporary + QStringLiteral("/package");
    const QString compiler = package + QStringLiteral("/lib/tsc");
    if (!QFileInfo::exists(compiler))
        return std::unexpected(Failure::install(QStringLiteral("its archive has no tsc in it")));
    const auto executableByAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (QFile compilerFile(compiler); !compilerFile.setPermissions(executableByAll))
        return std::unexpected(Failure::fileSystem(
            QStringLiteral("%1 couldn't be made executable (%2)").arg(compiler, compilerFile.errorString())));
    return package;
}

void LanguageToolInstaller::removeOlderInstalls(Tool tool, const QString& destination)
{
    const QString prefix = rawValue(tool) + u'-';
    const QString legacyPrefix = rawValue(Tool::typescriptLegacy) + u'-';
    const QString kept = QFileInfo(destination).fileName();
    const QDir folder(m_folder);
    for (const QString& name :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!name.startsWith(prefix) || name == kept)
            continue;
        if (tool == Tool::typescript && name.startsWith(legacyPrefix))
            continue;
        const QString path = folder.filePath(name);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

LanguageToolInstaller::Result<QByteArray> LanguageToolInstaller::fetch(const QUrl& url)
{
    // Runs on an install thread, which has no event loop of its own and
    // cannot use the interface thread's transport: the request gets a
    // transport and a loop for its lifetime.
    HTTPTransport transport;
    QEventLoop loop;
    std::optional<std::expected<HTTPTransport::Response, TransportError>> answer;
    transport.send({.url = url, .timeout = downloadIdleLimit, .bodyLimit = downloadLimit}, &loop,
                   [&answer, &loop](std::expected<HTTPTransport::Response, TransportError> result) {
                       answer = std::move(result);
                       loop.quit();
                   });
    if (!answer)
        loop.exec();

    if (!*answer) {
        const TransportError& error = answer->error();
        return std::unexpected(Failure::download(error.kind == TransportError::Kind::tooLarge
                                                     ? QStringLiteral("it is over %1 MiB").arg(downloadLimit >> 20)
                                                     : error.message()));
    }
    if ((*answer)->status != 200)
        return std::unexpected(Failure::download(QStringLiteral("the server said %1").arg((*answer)->status)));
    return std::move((*answer)->body);
}

LanguageToolInstaller::Result<void> LanguageToolInstaller::npmInstall(const QString& folder)
{
    const std::optional<QString> npm = Tools::locate(QStringLiteral("npm"), QDateTime::currentDateTimeUtc());
    if (!npm)
        return std::unexpected(Failure::needsNode());
    return npmCi(*npm, folder);
}

LanguageToolInstaller::Result<void> LanguageToolInstaller::npmCi(const QString& npm, const QString& folder)
{
    const auto ran = Tools::run(npm, {.arguments = {QStringLiteral("ci"), QStringLiteral("--ignore-scripts"),
                                                    QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                                                    QStringLiteral("--omit=dev"), QStringLiteral("--loglevel=error")},
                                      .environment = toolEnvironment(npm),
                                      .folder = folder,
                                      .limit = npmLimit});
    if (!ran) {
        if (ran.error().kind() == Tools::RunError::Kind::timedOut)
            return std::unexpected(Failure::install(QStringLiteral("it took more than ten minutes")));
        return std::unexpected(Failure::install(ran.error().message()));
    }
    if (ran->status != 0) {
        if (const std::optional<QString> line = lastMeaningfulLine(ran->stderr))
            return std::unexpected(Failure::install(*line));
        return std::unexpected(Failure::install(QStringLiteral("it stopped with status %1").arg(ran->status)));
    }
    return {};
}
