/*
 * Keeps the web engine behind two function pointers that are looked up in a separate module at
 * first need. Both make() and forgetSites() ask refusal() first and load() second, so a process
 * that may not run the engine never maps the module. The pointers are shared by the whole process,
 * and a set g_make is what marks the engine as loaded.
 */
#include "web/web_engine.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <optional>

#include <unistd.h>

namespace {

MakeWebEngineView g_make = nullptr;
ForgetWebSites g_forget = nullptr;

// Next to the executable when installed; else where this build put it.
QString modulePath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/" TAVRIN_WEB_ENGINE_NAME);
    return QFileInfo::exists(beside) ? beside : QStringLiteral(TAVRIN_WEB_ENGINE_PATH);
}

// Loads the module once; why it could not be loaded, else nothing.
std::optional<QString> load()
{
    if (g_make)
        return std::nullopt;
    // The QLibrary goes out of scope here, but its destructor does not unload the module, so the
    // resolved pointers stay valid.
    QLibrary module(modulePath());
    g_make = reinterpret_cast<MakeWebEngineView>(module.resolve(makeWebEngineViewSymbol));
    g_forget = reinterpret_cast<ForgetWebSites>(module.resolve(forgetWebSitesSymbol));
    if (g_make && g_forget)
        return std::nullopt;
    // One entry point without the other counts as a failure. Clearing g_make keeps isLoaded()
    // false and lets the next call try again.
    g_make = nullptr;
    return WebEngine::loadFailure(module);
}

} // namespace

namespace WebEngine {

QString loadFailure(const QLibrary& module)
{
    qCWarning(lcWeb).noquote() << "The web engine could not be loaded:" << module.errorString();
    return QStringLiteral("Tavrin's browser could not start: a part of this installation is missing or damaged. "
                          "Installing Tavrin again puts it back; until then pages open in your own browser.");
}

bool processRunsAsRoot()
{
    // Only the exact value 1 lifts the check: for root, an unset variable or "true" still gives
    // true.
    return ::geteuid() == 0 && qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") != u"1";
}

std::optional<QString> refusal(const RootCheck& runsAsRoot)
{
    if (runsAsRoot ? runsAsRoot() : processRunsAsRoot())
        return QStringLiteral("Tavrin's browser does not run while Tavrin runs as root.");
    return std::nullopt;
}

std::expected<std::unique_ptr<WebEngineView>, QString> make(const RootCheck& runsAsRoot, WebEngineView::Store store,
                                                            WebEngineView::Hooks hooks)
{
    if (std::optional<QString> why = refusal(runsAsRoot))
        return std::unexpected(std::move(*why));
    if (const std::optional<QString> failure = load())
        return std::unexpected(*failure);
    return std::unique_ptr<WebEngineView>(g_make(store, std::move(hooks)));
}

void forgetSites(const RootCheck& runsAsRoot, const QStringList& hosts, std::function<void()> done)
{
    // Without the engine there is no store to clear, and nothing to wait for.
    if (refusal(runsAsRoot) || load())
        return done();
    g_forget(hosts, std::move(done));
}

bool isLoaded()
{
    return g_make != nullptr;
}

} // namespace WebEngine
