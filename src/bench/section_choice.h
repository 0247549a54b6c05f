#pragma once

#include "model/provider.h"

#include <QList>
#include <QUuid>

#include <optional>

class AppState;
class Project;
class PullRequestCache;

// What a bench window's section area shows. The review gate, a changes view
// and a project page take the place of the section in every section, in that
// order of precedence; a lookup that finds nothing passes on to the next case.
struct SectionChoice {
    enum class Kind { gateClosed, gateOpen, changes, projectPage, code, dashboard, board, list, week };

    Kind kind = Kind::board;
    // The gate's, the changes view's or the page's project.
    Project* project = nullptr;
    // The open request under review (gateOpen).
    PullRequestCache* cache = nullptr;
    // The forge of a closed change under review: GitLab only when the
    // project's repository says so.
    Provider provider = Provider::github;
    // Whether the search bar stands above the board or the list.
    bool showsSearch = false;

    friend bool operator==(const SectionChoice&, const SectionChoice&) = default;

    // `projects` is every project of the store; projects marked deleted but not
    // yet saved away still count.
    static SectionChoice choose(const AppState& state, const QList<Project*>& projects);
    // The first project with this id; none for no id or no match.
    static Project* projectFor(const std::optional<QUuid>& id, const QList<Project*>& projects);
};
