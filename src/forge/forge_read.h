#pragma once

#include "forge/rate_limit.h"
#include "forge/repo_slug.h"
#include "forge/repository_facts.h"

#include <QHash>

#include <optional>

// The result of one batch read: the facts of every repository the forge
// answered for (one it could not read has no entry), and GitHub's budget.
struct ForgeRead {
    QHash<RepoSlug, RepositoryFacts> facts;
    std::optional<RateLimit> rateLimit;
};
