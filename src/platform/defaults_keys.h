#pragma once

#include <QStringView>

// Every settings key the app reads or writes, in one place, so that no two
// owners collide and a file written by one build reads back in the next. Where a
// key has a value that a read gives when it is absent, that value sits beside it.
namespace DefaultsKeys {

// Boolean: the demo bench has been seeded. Set back to false when a broken store
// is set aside, so the fresh store is seeded again.
inline constexpr QStringView didSeedStore = u"didSeedStore";
inline constexpr bool didSeedStoreAbsent = false;

// Boolean: the one-time carrying over of planned days has run.
inline constexpr QStringView didCarryPlannedDays = u"didCarryPlannedDays";
inline constexpr bool didCarryPlannedDaysAbsent = false;

// String "none", "feature", "fix", "hotfix" or "chore": prefix of the branches
// made for tasks.
inline constexpr QStringView branchPrefix = u"branchPrefix";
inline constexpr QStringView branchPrefixAbsent = u"none";

// String "squash", "merge" or "rebase": how the review gate merges.
inline constexpr QStringView mergeMethod = u"mergeMethod";
inline constexpr QStringView mergeMethodAbsent = u"squash";

// JSON data of the cloud sync's cursors ("received", "pushedFrom", "user"):
// where the sync resumes. Absent, or not valid JSON, means empty cursors.
// Removed when a broken store is set aside.
inline constexpr QStringView cloudMarks = u"cloudMarks";

// Date, removed when none: the end of the last successful cloud sync. Removed
// when a broken store is set aside.
inline constexpr QStringView lastCloudSyncAt = u"lastCloudSyncAt";

// Date, removed when none: when a broken store was last set aside.
inline constexpr QStringView storeSetAsideAt = u"storeSetAsideAt";

// The app-wide settings. Each reads as the value beside it when absent or not
// readable as its stored form.

// String "dark", "light" or "auto": the theme preference.
inline constexpr QStringView theme = u"theme";
// String "tavrin" or "graphite": the accent tint.
inline constexpr QStringView tint = u"tint";
// Double: the text scale; 0 counts as absent (1.0), other values load clamped
// to 0.8 ... 1.6.
inline constexpr QStringView textScale = u"textScale";
// String "stage", "name", "category" or "touched": sort key of the project list.
inline constexpr QStringView listSort = u"listSort";
// Boolean: direction of that sort.
inline constexpr QStringView listSortAscending = u"listSortAscending";
inline constexpr bool listSortAscendingAbsent = true;
// Integer: hours a change request must sit before the gate merges it.
inline constexpr QStringView coolingHours = u"coolingHours";
inline constexpr int coolingHoursAbsent = 4;
// Date, removed when none: when the merge policy was last chosen.
inline constexpr QStringView gatePolicyChosenAt = u"gatePolicyChosenAt";
// String, removed when none: e-mail of the hosted account used for sync.
inline constexpr QStringView syncEmail = u"syncEmail";
// Boolean: the clock shows in the tray.
inline constexpr QStringView showsMenuBarClock = u"showsMenuBarClock";
inline constexpr bool showsMenuBarClockAbsent = true;
// String, removed when none: login of the signed-in GitHub account.
inline constexpr QStringView githubLogin = u"githubLogin";
// Date, removed when none: when an agent last reached the local API.
inline constexpr QStringView lastAgentContactAt = u"lastAgentContactAt";
// Date, removed when none: end of the last read of the forges.
inline constexpr QStringView lastReadAt = u"lastReadAt";
// String, an https address: the update feed the update check reads. Absent: no
// feed, so the app never checks.
inline constexpr QStringView updateFeed = u"updateFeed";
// String, an http(s) address: the account web API's base address, under which
// the bug report posts "api/contact". Absent or not such an address: the
// built-in one.
inline constexpr QStringView accountSiteURL = u"accountSiteURL";
inline constexpr QStringView accountSiteURLAbsent = u"https://tavrin.brindlecove.com/";

// Strings, http(s) addresses ending in "/": the base addresses of the package
// registries' public search APIs. Absent or not such an address: the public one.
inline constexpr QStringView npmSearchURL = u"npmSearchURL";
inline constexpr QStringView npmSearchURLAbsent = u"https://registry.npmjs.org/";
inline constexpr QStringView packagistSearchURL = u"packagistSearchURL";
inline constexpr QStringView packagistSearchURLAbsent = u"https://packagist.org/";
inline constexpr QStringView rubygemsSearchURL = u"rubygemsSearchURL";
inline constexpr QStringView rubygemsSearchURLAbsent = u"https://rubygems.org/";
inline constexpr QStringView cargoSearchURL = u"cargoSearchURL";
inline constexpr QStringView cargoSearchURLAbsent = u"https://crates.io/";
inline constexpr QStringView nugetSearchURL = u"nugetSearchURL";
inline constexpr QStringView nugetSearchURLAbsent = u"https://azuresearch-usnc.nuget.org/";
inline constexpr QStringView wordpressSearchURL = u"wordpressSearchURL";
inline constexpr QStringView wordpressSearchURLAbsent = u"https://api.wordpress.org/";

// Strings, http(s) addresses: GitHub's web address (its sign-in pages) and the
// GitLab service's base address (its API and sign-in pages go under it). Absent
// or not such an address: the public service.
inline constexpr QStringView githubWebURL = u"githubWebURL";
inline constexpr QStringView githubWebURLAbsent = u"https://github.com/";
// String, an http(s) address: GitHub's API base; REST paths and the GraphQL
// endpoint ("graphql", beside "v3" for a base ending in "/api/v3") go under it.
// Absent or not such an address: the public service.
inline constexpr QStringView githubAPIURL = u"githubAPIURL";
inline constexpr QStringView githubAPIURLAbsent = u"https://api.github.com/";
// Strings: the hosted account's backend. Its base address (the auth service
// under "auth/v1", the row tables under "rest/v1"), its anonymous API key and
// the account web API's base address. The addresses must be https, or http to
// this machine only; absent, or any other text, means no backend is set and
// the account's requests fail as not configured, sending nothing.
inline constexpr QStringView supabaseURL = u"supabaseURL";
inline constexpr QStringView supabaseAnonKey = u"supabaseAnonKey";
inline constexpr QStringView tavrinSiteURL = u"tavrinSiteURL";
// JSON data: an object from a repository's "owner/name", lower-cased, to the
// further GitHub login that last reached it; no entry means the main login.
// Absent, or not an object of texts, reads as no entries.
inline constexpr QStringView githubRepoLogins = u"githubRepoLogins";
// JSON data: an object from a content (MIME) type to the desktop file id of
// the application that opened it before Tavrin took it over. Absent, or not
// an object of texts, reads as no entries.
inline constexpr QStringView formerDefaultApps = u"formerDefaultApps";
// JSON data: an object from a platform's catalog id to the base address its
// status page is read from instead of the catalog's (https, or http to this
// machine only). Absent, or an entry that is not such an address: the catalog's.
inline constexpr QStringView serviceStatusHosts = u"serviceStatusHosts";
inline constexpr QStringView gitlabBaseURL = u"gitlabBaseURL";
inline constexpr QStringView gitlabBaseURLAbsent = u"https://gitlab.com/";
// Strings: the OAuth client ids of the app's registrations with each forge,
// which its device-flow sign-in presents. Absent or empty: the built-in one.
inline constexpr QStringView githubClientID = u"githubClientID";
inline constexpr QStringView githubClientIDAbsent = u"Qx7mTb4rLd9ZkFw2NcHe";
inline constexpr QStringView gitlabClientID = u"gitlabClientID";
inline constexpr QStringView gitlabClientIDAbsent = u"5e0c8a1f7b3d9e2a6c4f0b8d1e7a3c5f9b2d6e0a4c8f1b5d9e3a7c0f2b6d8e4a";

// The window state's remembered choices. Each window keeps its own copy in its
// record under "benchWindows"; these plain keys hold what any window chose last,
// and a window without a record of its own starts from them.
// String "board", "list" or "week": the planning section's view. Absent or
// another text: the value from isListView.
inline constexpr QStringView benchView = u"benchView";
// Boolean, read only: the older form of the view choice (true list, false board).
inline constexpr QStringView isListView = u"isListView";
inline constexpr bool isListViewAbsent = false;
// String holding a UUID: the category the board is filtered to.
inline constexpr QStringView boardCategoryID = u"boardCategoryID";
// String "planning", "code" or "dashboard": the section shown. Absent: planning.
inline constexpr QStringView benchSection = u"benchSection";
// String "projects", "packages" or "services": the stack's tab. Absent: packages.
inline constexpr QStringView tavrinTab = u"tavrinTab";
// String, group ids one a line: the dashboard's folded groups, the same for
// every window. Absent: none folded.
inline constexpr QStringView tavrinCollapsedGroups = u"tavrinCollapsedGroups";
// Strings holding UUIDs: the open project page, the project whose changes view
// is open, and the project that was open when the window last left planning.
inline constexpr QStringView openProjectID = u"openProjectID";
inline constexpr QStringView changesProjectID = u"changesProjectID";
inline constexpr QStringView planningProjectID = u"planningProjectID";

// The per-window records: window UUID text to that window's values, each record
// with "touched" (when it last changed). Kept as JSON data of one object.
inline constexpr QStringView benchWindows = u"benchWindows";
inline constexpr QStringView benchWindowTouched = u"touched";

// String holding a UUID: this computer's identity, made on first use (see
// device_id.h). The clock tags the runs it opens with it.
inline constexpr QStringView deviceID = u"deviceID";

// Date, removed when the clock stops: the last moment the clock was seen running.
// A run found open at launch (the app did not quit cleanly) ends there.
inline constexpr QStringView timeHeartbeat = u"timeHeartbeat";

// JSON data: an object from checkout path to the record of the task handed to a
// coding agent there. Absent, or not readable, means no records.
inline constexpr QStringView codeHandoffs = u"codeHandoffs";

// The code section. Keyed values are JSON dictionaries whose keys are
// checkout folders' absolute paths.
// JSON data: the list of linked repositories. An element that cannot be read
// is left out on its own.
inline constexpr QStringView codeRepos = u"codeRepos";
// String holding a UUID: the repository opened last in any window.
inline constexpr QStringView codeRepo = u"codeRepo";
// JSON data: repository id (upper-case UUID text) to the path of the checkout
// opened last for it.
inline constexpr QStringView codeCheckouts = u"codeCheckouts";
// JSON data: per checkout, its coding agent ("claude" or "codex"); a checkout
// without one uses "claude".
inline constexpr QStringView codeAgents = u"codeAgents";
// JSON data: per checkout, its tabs ("paths", "previews", "active").
inline constexpr QStringView codeTabs = u"codeTabs";
// JSON data: per checkout, an object from a changed file's path to the state
// the user last saw it in: its blob id's hex text, or "deleted".
inline constexpr QStringView codeSeen = u"codeSeen";
// Removed at every start: a key of earlier builds.
inline constexpr QStringView codeReviewed = u"codeReviewed";
// The code section's layout, each read as the value beside it when absent or
// not of its type.
inline constexpr QStringView codeShowsAll = u"codeShowsAll";
inline constexpr bool codeShowsAllAbsent = false;
inline constexpr QStringView codeWraps = u"codeWraps";
inline constexpr bool codeWrapsAbsent = false;
inline constexpr QStringView codeShowsBrowser = u"codeShowsBrowser";
inline constexpr bool codeShowsBrowserAbsent = true;
inline constexpr QStringView codeBrowserWidth = u"codeBrowserWidth";
inline constexpr double codeBrowserWidthAbsent = 300;
inline constexpr QStringView codeShowsClaude = u"codeShowsClaude";
inline constexpr bool codeShowsClaudeAbsent = false;
inline constexpr QStringView codeClaudeWidth = u"codeClaudeWidth";
inline constexpr double codeClaudeWidthAbsent = 480;
inline constexpr QStringView codeShowsTerminal = u"codeShowsTerminal";
inline constexpr bool codeShowsTerminalAbsent = false;
inline constexpr QStringView codeTerminalHeight = u"codeTerminalHeight";
inline constexpr double codeTerminalHeightAbsent = 260;
inline constexpr QStringView codeSharesActiveFile = u"codeSharesActiveFile";
inline constexpr bool codeSharesActiveFileAbsent = true;
// Whether the agent pane shows Claude Code as a chat; one choice for every
// pane of every window.
inline constexpr QStringView claudePaneChat = u"claudePane.chat";
inline constexpr bool claudePaneChatAbsent = false;

// JSON data: the paths of the files open in windows of their own, oldest
// first, reopened at the next launch.
inline constexpr QStringView looseFilesOpen = u"looseFilesOpen";
// Data: the place and size of the last file window closed, the first of the
// next ones takes it.
inline constexpr QStringView looseFileFrame = u"TavrinLooseFile";

// String, a lower-case UUID: this computer's device id on the phone link,
// made on first use and kept; phones address it, so it never changes.
inline constexpr QStringView relayDeviceID = u"relayDeviceID";
// JSON data, an object of request id to its `ts` in milliseconds: the phone
// requests admitted in about the last five minutes, so a replay is refused
// after a restart too.
inline constexpr QStringView relayAnswered = u"relayAnswered";
// JSON data: the list of paired devices as an older build kept it, before
// the list moved to the keychain; read once, moved there and removed.
inline constexpr QStringView relayDevicesFormer = u"relayDevices";
// Boolean: the user lets paired phones reach this computer.
inline constexpr QStringView relayEnabled = u"relayEnabled";
inline constexpr bool relayEnabledAbsent = false;
// Boolean: the computer stays awake for the phone while plugged in.
inline constexpr QStringView relayKeepAwake = u"relayKeepAwake";
inline constexpr bool relayKeepAwakeAbsent = false;
// Boolean: the dev servers the phone starts listen on the local network, so
// the phone can open them; otherwise they listen on this computer only.
inline constexpr QStringView relayServersOnNetwork = u"relayServersOnNetwork";
inline constexpr bool relayServersOnNetworkAbsent = false;

} // namespace DefaultsKeys
