#pragma once

#include "web/web_engine_view.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

// The web engine, loaded on the first call to make(): an app that never
// shows a web page never maps the engine's libraries, so its start-up time and
// memory do not pay for them.
namespace WebEngine {

// A view of the engine, or why the engine could not be loaded.
std::expected<std::unique_ptr<WebEngineView>, QString> make(WebEngineView::Store store, WebEngineView::Hooks hooks);

// Removes the cookies of the hosts and of their subdomains from the store that
// signed-in pages share, then calls `done`. The engine keeps a site's other
// data (its local storage) where no call can name one site's, but a site's
// sign-in is in its cookies.
void forgetSites(const QStringList& hosts, std::function<void()> done);

// Whether make() has loaded the engine in this process.
bool isLoaded();

} // namespace WebEngine
