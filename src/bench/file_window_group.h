#pragma once

#include "app/tavrin_app.h"

class LooseFileWindows;

// The windows of files opened on their own, as the app shows them: each gets
// the app's look and menus, its save question and the language-tools answers
// the user signed, and the app is lent what it needs of them to open them,
// bring them back at a launch and ask about their edits at a quit.
namespace FileWindowGroup {

FileWindowHooks install(TavrinApp& app, LooseFileWindows& windows);

// The windows' edits, oldest window first: each is shown by bringing its
// window forward and saved in its own encoding and line breaks.
QList<UnsavedEdit> unsavedEdits(LooseFileWindows& windows);

} // namespace FileWindowGroup
