#include "git/git_repository.h"
#include "git/source_control.h"

std::optional<GitState> SourceControl::readStatus(const QString& checkout)
{
    // A read-only look: "--no-optional-locks" keeps git from refreshing the
    // index, which would take its lock and fail a write the user starts at the
    // same moment (the same effect as GIT_OPTIONAL_LOCKS=0).
    const auto output = GitCommand::run({.arguments = {QStringLiteral("--no-optional-locks"), QStringLiteral("status"),
                                                       QStringLiteral("--porcelain=v2"), QStringLiteral("--branch"),
                                                       QStringLiteral("-z"), QStringLiteral("--untracked-files=all")},
                                         .folder = checkout,
                                         .limit = std::chrono::seconds(20),
                                         .decoding = Tools::RunOptions::Decoding::fileNames});
    if (!output || output->status != 0)
        return std::nullopt;
    GitState state = GitState::parse(output->stdout);
    if (const auto repository = GitRepository::open(checkout))
        state.operation = GitOperation::current((*repository)->gitDir());
    return state;
}
