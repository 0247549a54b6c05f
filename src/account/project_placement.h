#pragma once

#include "account/supabase_error.h"
#include "model/provider.h"

#include <QString>

#include <expected>
#include <functional>
#include <variant>

class ModelContext;
class PlacementNotices;
class Project;
class QObject;
class SupabaseAuth;

// Keeps bench projects and the hosted account's projects together: a bench
// project for a repository the account knows, a repository connected to a
// project and placed in the account with its first scan, or taken out of
// both. The bench is saved before the account is asked, and keeps its change
// when the account refuses; the caller hears the refusal.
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
    // Why a placement or removal stopped; its text is shown unchanged.
    using Failure = std::variant<Refusal, SupabaseError>;
    using Done = std::function<void(std::expected<void, Failure>)>;
    static QString message(const Failure& failure);

    // The live project whose live repository has the key `key` (letter case
    // aside), or a new one of that name in the building stage with that
    // repository, saved. None when `key` is no "github:" or "gitlab:" key.
    static Project* putOnBench(const QString& name, const QString& key, ModelContext& context, PlacementNotices& notices);
    // Refuses, before writing anything, when another live project has a live
    // repository under the same key, letter case aside. Otherwise takes the
    // old repository out of the account (whatever it answers), lets go of it
    // and its cached requests, links the new one and saves; then, for someone
    // signed in, writes the account's project row and runs the repository's
    // first scan, whose failure only shows in the stack's note. `account`
    // may be none, as for someone signed out. `done` is called once while
    // `receiver` lives.
    static void place(Project& project, const QString& owner, const QString& name, const QString& nodeID,
                      Provider provider, ModelContext& context, SupabaseAuth* account, PlacementNotices& notices,
                      const QObject* receiver, Done done);
    // Lets go of the project's live repository with its cached requests,
    // saves, then takes it out of the account (when there is a session).
    // Nothing without a repository.
    static void remove(Project& project, ModelContext& context, SupabaseAuth* account, PlacementNotices& notices,
                       const QObject* receiver, Done done);
    // Takes a deleted project's repository `key` out of the account, for as
    // long as the session lives: a failure is only logged, and the stack is
    // read again either way.
    static void forget(const QString& key, SupabaseAuth* account, PlacementNotices& notices);
};
