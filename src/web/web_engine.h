#pragma once

#include "web/web_engine_view.h"

#include <QString>

class QLibrary;

#include <expected>
#include <functional>
#include <memory>
#include <optional>

// The web engine, loaded on the first call to make(): an app that never
// shows a web page never maps the engine's libraries, so its start-up time and
// memory do not pay for them.
namespace WebEngine {

// Whether the process runs as root with the engine's sandbox on. The engine
// refuses that at its start by ending the whole process, unsaved work and
// running agents with it, and the app never turns the sandbox off itself: a
// root that turned it off in the environment (QTWEBENGINE_DISABLE_SANDBOX)
// is left to run it.
// The app hands its check to whatever may start the engine; an unset one asks
// the process's own.
using RootCheck = std::function<bool()>;
bool processRunsAsRoot();

// Why the engine may not start in this process, by `runsAsRoot`, in one
// sentence; none when it may. Nothing starts the engine while there is a
// reason.
std::optional<QString> refusal(const RootCheck& runsAsRoot);

// A view of the engine, or why the engine could not be loaded or may not
// start.
std::expected<std::unique_ptr<WebEngineView>, QString> make(const RootCheck& runsAsRoot, WebEngineView::Store store,
                                                            WebEngineView::Hooks hooks);

// Why the engine's module `module` could not be loaded, in the app's words;
// the loader's own (which file was missing) go to the log.
QString loadFailure(const QLibrary& module);

// Removes the cookies of the hosts and of their subdomains from the store that
// signed-in pages share, then calls `done`; while refusal() gives a reason,
// calls `done` at once and removes nothing. The engine keeps a site's other
// data (its local storage) where no call can name one site's, but a site's
// sign-in is in its cookies.
void forgetSites(const RootCheck& runsAsRoot, const QStringList& hosts, std::function<void()> done);

// Whether make() has loaded the engine in this process.
bool isLoaded();

} // namespace WebEngine
