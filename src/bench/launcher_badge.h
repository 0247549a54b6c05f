#pragma once

#include <QString>

// The count on the app's launcher entry, for docks and panels that follow the
// "com.canonical.Unity.LauncherEntry" signal on the session bus. Where nothing
// listens, or there is no session bus, nothing happens.
namespace LauncherBadge {

inline constexpr char interface[] = "com.canonical.Unity.LauncherEntry";
inline constexpr char objectPath[] = "/com/brindlecove/Tavrin/LauncherEntry";
inline constexpr char applicationURI[] = "application://com.brindlecove.Tavrin.desktop";

// Shows the count, or no count for 0. False when the signal could not be sent.
bool show(int count);

} // namespace LauncherBadge
