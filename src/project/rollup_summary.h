#pragma once

#include "model/project_rollup.h"

#include <QString>

// The dependency line of a repository's package counts, as the stack icon's
// tooltip: "Open in Stack — " and what there is to check, ready, blocked and
// still checking; "everything current" when nothing is, or "nothing tracked
// yet" when the repository has no package at all.
QString rollupSummaryText(const ProjectRollup& rollup);
