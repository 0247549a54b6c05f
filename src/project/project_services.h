#pragma once

#include <QList>

class ModelContext;
class Project;
class TavrinService;

// The outside platforms a project runs on, as the hosted inventory's local
// copies tell: the inventory's entry for the project's repository (its key
// matched without regard to letter case), then every watched platform whose
// project names hold that entry's name exactly, by sort order, ties kept in
// the order the store gives. None without a live repository or a matching
// entry, or when the copies cannot be read.
QList<TavrinService*> projectServices(const Project& project, const ModelContext& context);
