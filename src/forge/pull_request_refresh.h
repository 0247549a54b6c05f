#pragma once

#include "forge/pull_request.h"

#include <QList>

class ModelContext;
class Project;

// Brings a project's cached pull requests in line with a fresh read, matching
// rows by the forge's node id: matched rows are updated, new requests get rows.
// Rows the read does not name are deleted only when `complete` says the read
// holds every open request; a partial list cannot tell a merged request from
// one that simply did not fit. Changes model objects only; the caller stamps
// and saves.
void refreshPullRequests(const QList<PullRequest>& pullRequests, bool complete, Project& project,
                         ModelContext& context);
