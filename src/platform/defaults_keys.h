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

} // namespace DefaultsKeys
