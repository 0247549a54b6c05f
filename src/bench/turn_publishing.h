#pragma once

#include "code/workspace/turn_publish.h"

class AppWide;
class ModelContext;

// The app's one publisher of agents' finished turns, kept with the app-wide
// state: it hears every turn of the app's agents whether or not a window is
// open or has shown its code section, pushes the handed-off branch with the
// login that reaches its repository, and opens its draft on the bench's
// project. Why a push or a draft failed shows in the oldest window's code
// section, else in the windows' status line.
namespace TurnPublishing {

// The publisher of `wide`, made and wired on the first call; its drafts find
// their projects in `context`, which must outlive `wide`'s windows.
TurnPublish& of(AppWide& wide, ModelContext& context);

// What a push to the repository `remotePath` (owner/name) may send: the token
// of the login that reaches it, none without one.
void pushTokens(AppWide& wide, const QString& remotePath, const QObject* context, TurnPublish::TokensDone done);

} // namespace TurnPublishing
