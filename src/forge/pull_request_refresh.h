#pragma once

#include "forge/pull_request.h"

#include <QList>

class ModelContext;
class Project;

// Brings a project's cached pull requests in line with a fresh read, matching
// rows by the forge's node id: matched rows are updated, new requests get rows.
// Rows the read does not name are deleted only when the read is complete,
// holding every open request; a partial list cannot tell a merged request
// from one that simply did not fit. Changes model objects only; the caller
// stamps and saves.
enum class ListExtent { partial, complete };
void refreshPullRequests(const QList<PullRequest>& pullRequests, ListExtent listing, Project& project,
                         ModelContext& context);
