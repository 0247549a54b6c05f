#pragma once

#include "web/web_engine_view.h"

#include <QString>

// What the browser says when a page did not load: the engine's reason in the
// app's words, never its own error names.
namespace LoadFailureText {

QString of(const WebEngineView::Failure& failure);

} // namespace LoadFailureText
