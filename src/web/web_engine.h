#pragma once

#include "web/web_engine_view.h"

#include <QString>

#include <expected>
#include <memory>

// The web engine, loaded on the first call to make(): an app that never
// shows a web page never maps the engine's libraries, so its start-up time and
// memory do not pay for them.
namespace WebEngine {

// A view of the engine, or why the engine could not be loaded.
std::expected<std::unique_ptr<WebEngineView>, QString> make(WebEngineView::Store store, WebEngineView::Hooks hooks);

// Whether make() has loaded the engine in this process.
bool isLoaded();

} // namespace WebEngine
