#pragma once

#include "forge/issue.h"

#include <QList>

class Project;

// Turns each open issue of the project's repository into a to-do task, once:
// the ids of imported issues stay in the repository link, so an issue whose
// task was deleted is not imported again. When the list holds every open issue
// and there are at most 50, tasks of issues no longer open move to done.
// Without a repository link nothing changes. Changes model objects only; the
// caller stamps and saves.
void importIssues(qint64 totalCount, const QList<Issue>& issues, Project& project);
