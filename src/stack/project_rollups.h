#pragma once

#include "model/project_rollup.h"

#include <QHash>
#include <QList>
#include <QString>

struct CardPackage;
class ModelContext;
class TavrinAnalysis;
class TavrinPackage;
class TavrinProjectRef;

// Counts one package card into a rollup: runtimes never, a package without a
// latest version as pending, one with no jump or whose latest version was
// skipped as current, the rest by their jump and verdict.
void countPackage(ProjectRollup& rollup, const CardPackage& card);

// The package counts of every account project's repository, by repository key:
// each project's packages (by name in their `projects`) become cards for its
// repository, and the cards are counted by their jump and verdict. Runtimes
// never count; a later project with the same repository replaces an earlier one.
QHash<QString, ProjectRollup> projectRollups(const QList<TavrinPackage*>& packages,
                                             const QList<TavrinProjectRef*>& projects,
                                             const QList<TavrinAnalysis*>& analyses);

// The same over what the stack caches hold now; empty when they cannot be read.
QHash<QString, ProjectRollup> projectRollups(const ModelContext& caches);
