#pragma once

#include "model/provider.h"

#include <QString>

#include <expected>

class AppWide;
class ModelContext;
class Project;

// Ties a project to the repository that backs it, or unties it. The hosted
// account is not built yet: the link is written in the local store only, as
// for someone signed out of the account, and nothing claims the account has
// it.
class ProjectPlacement {
public:
    // The repository already backs another project.
    struct Refusal {
        // owner/name
        QString slug;
        QString projectName;

        QString message() const;
        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    // Refuses, before writing anything, when another live project has a live
    // repository under the same key, letter case aside. Otherwise lets go of
    // the project's cached requests and old repository, links the new one,
    // saves (a failed save shows in the store's health) and asks the stack to
    // read its packages again.
    static std::expected<void, Refusal> place(Project& project, const QString& owner, const QString& name,
                                              const QString& nodeID, Provider provider, ModelContext& context,
                                              AppWide& wide);
    // Lets go of the project's live repository with its cached requests,
    // saves and asks the stack to read again; nothing without one.
    static void remove(Project& project, ModelContext& context, AppWide& wide);
};
