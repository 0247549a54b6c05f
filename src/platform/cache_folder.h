#pragma once

#include <QString>

// The folder "com.brindlecove.Tavrin" in the user's cache home
// ($XDG_CACHE_HOME, or ~/.cache when that is unset): files the app can make
// again, and the user's own stand-in for a temporary folder, which on this
// system is one folder shared by every user. Empty when there is no cache
// home; the folder itself is not made here.
QString cacheFolder();
