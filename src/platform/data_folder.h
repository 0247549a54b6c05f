#pragma once

#include <QString>

// The folder "com.brindlecove.Tavrin" in the user's data home ($XDG_DATA_HOME,
// or ~/.local/share when that is unset). Everything the app keeps on disk apart
// from its settings and the keychain lives here. Each call looks the place up
// anew and makes the folder (mode 0700, with missing parents) when it is
// missing; a failure to make it is left for whoever opens a file in it.
QString dataFolder();
