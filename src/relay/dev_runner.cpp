#include "relay/dev_runner.h"

#include "platform/child_process.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace MacLink {

namespace {

// How many lines of a server's output are kept.
constexpr qsizetype tailLines = 12;

QString folderName(const QString& key)
{
    return QFileInfo(key).fileName();
}

// Plain output: no colours, no terminal to open pages in.
Tools::Environment plainEnvironment(const QStringList& inherited)
{
    Tools::Environment environment;
    for (const QString& entry : inherited) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals > 0)
            environment.insert(entry.left(equals), entry.sliced(equals + 1));
    }
    environment.remove(QStringLiteral("COLORTERM"));
    environment.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    environment.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("FORCE_COLOR"), QStringLiteral("0"));
    environment.insert(QStringLiteral("BROWSER"), QStringLiteral("none"));
    return environment;
}

} // namespace

DevRunner::DevRunner(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    // No server outlives the application.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &DevRunner::stopAll);
}

DevRunner::~DevRunner()
{
    stopAll();
}

QString DevRunner::noDevScript()
{
    return QStringLiteral("This project has no dev script in its package.json.");
}

QString DevRunner::notTrusted()
{
    return QStringLiteral("Tavrin runs a project's dev script only in a repository you trust. Choose Run Language "
                          "Tools Here for it in Code on this computer first.");
}

QString DevRunner::key(const QString& checkout)
{
    return QDir::cleanPath(checkout);
}

QStringList DevRunner::outputLines(const QString& chunk)
{
    static const QRegularExpression controls(QStringLiteral("\x1b\\[[0-9;?]*[ -/]*[@-~]"));
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\v\f\r\\x{85}\\x{2028}\\x{2029}]"));
    QString text = chunk;
    text.remove(controls);
    QStringList lines;
    for (const QString& piece : text.split(breaks)) {
        const QString line = piece.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

std::expected<void, LinkError> DevRunner::start(const QString& checkout)
{
    const QString folder = key(checkout);
    if (m_runs.contains(folder))
        return {};
    const std::optional<DevPlan> plan = DevPlan::of(folder, m_setup.host());
    if (!plan)
        return std::unexpected(LinkError(LinkError::Kind::refused, noDevScript()));
    // The script is the repository's own code: a clone from anywhere must
    // not run it because a phone asked.
    if (m_setup.trust(folder) != RepositoryTrust::trusted)
        return std::unexpected(LinkError(LinkError::Kind::refused, notTrusted()));
    m_failures.remove(folder);
    auto process = ChildProcess::start({.program = m_setup.shell,
                                        .arguments = {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"),
                                                      plan->shellLine()},
                                        .environment = plainEnvironment(m_setup.environment()),
                                        .folder = folder},
                                       {.input = ChildProcess::Input::none,
                                        .errors = ChildProcess::Errors::withOutput,
                                        .grace = m_setup.grace});
    if (!process)
        return std::unexpected(LinkError(LinkError::Kind::refused, process.error().description()));
    const ChildProcess* started = process->get();
    connect(started, &ChildProcess::output, this,
            [this, folder, started](const QByteArray& chunk) { take(folder, chunk, started); });
    connect(started, &ChildProcess::finished, this,
            [this, folder, started](ProcessExit exit) { ended(folder, exit.code(), started); });
    auto* expiry = new QTimer(this);
    expiry->setSingleShot(true);
    connect(expiry, &QTimer::timeout, this, [this, folder, started] {
        const auto run = m_runs.find(folder);
        if (run == m_runs.end() || run->second.process.get() != started)
            return;
        qCInfo(lcRelay, "Relay's dev server in %s ran its two hours", qUtf8Printable(folderName(folder)));
        stop(folder);
    });
    expiry->start(m_setup.lifetime);
    m_runs.emplace(folder, Run{.process = std::move(*process), .plan = *plan, .tail = {}, .expiry = expiry});
    qCInfo(lcRelay, "Relay started %s in %s", qUtf8Printable(plan->command()), qUtf8Printable(folderName(folder)));
    return {};
}

void DevRunner::take(const QString& key, const QByteArray& chunk, const ChildProcess* process)
{
    const auto run = m_runs.find(key);
    if (run == m_runs.end() || run->second.process.get() != process)
        return;
    QStringList& tail = run->second.tail;
    tail += outputLines(QString::fromUtf8(chunk));
    if (tail.size() > tailLines)
        tail = tail.sliced(tail.size() - tailLines);
}

void DevRunner::ended(const QString& key, int status, const ChildProcess* process)
{
    const auto run = m_runs.find(key);
    if (run == m_runs.end() || run->second.process.get() != process)
        return;
    Run finished = std::move(run->second);
    m_runs.erase(run);
    delete finished.expiry;
    m_failures.insert(key, finished.tail + QStringList{QStringLiteral("It stopped with exit code %1.").arg(status)});
    qCInfo(lcRelay, "Relay's dev server in %s stopped on its own: %d", qUtf8Printable(folderName(key)), status);
    // Its group is gone already; the object goes once its signal is done.
    finished.process.release()->deleteLater();
}

void DevRunner::stop(const QString& checkout)
{
    const QString folder = key(checkout);
    const auto run = m_runs.find(folder);
    if (run == m_runs.end())
        return;
    Run stopped = std::move(run->second);
    m_runs.erase(run);
    delete stopped.expiry;
    ChildProcess* process = stopped.process.get();
    process->disconnect(this);
    connect(process, &ChildProcess::finished, this, [this, process] {
        const auto kept = std::ranges::find(m_stopping, process, &std::unique_ptr<ChildProcess>::get);
        if (kept != m_stopping.end()) {
            kept->release()->deleteLater();
            m_stopping.erase(kept);
        }
    });
    process->stop();
    m_stopping.push_back(std::move(stopped.process));
    qCInfo(lcRelay, "Relay stopped the dev server in %s", qUtf8Printable(folderName(folder)));
}

void DevRunner::stopAll()
{
    while (!m_runs.empty())
        stop(m_runs.begin()->first);
    // Nothing is left to the grace timers: each group is gone on return.
    for (const std::unique_ptr<ChildProcess>& process : m_stopping)
        process->stopNow();
    m_stopping.clear();
}

std::optional<DevScript> DevRunner::devScript(const QString& checkout) const
{
    const QString folder = key(checkout);
    const auto run = m_runs.find(folder);
    const bool running = run != m_runs.end();
    const std::optional<DevPlan> plan = running ? std::optional(run->second.plan) : DevPlan::of(folder, m_setup.host());
    if (!plan)
        return std::nullopt;
    const auto failed = m_failures.constFind(folder);
    return DevScript{.command = plan->command(),
                     .running = running,
                     .failed = failed != m_failures.cend() ? std::optional(*failed) : std::nullopt};
}

const ChildProcess* DevRunner::process(const QString& checkout) const
{
    const auto run = m_runs.find(key(checkout));
    return run != m_runs.end() ? run->second.process.get() : nullptr;
}

} // namespace MacLink

#include "moc_dev_runner.cpp"
