/*
 * Turns a stored pull or merge request and the project that owns it into the flat record agents
 * read. The constructor copies everything out of the model, and two local helpers turn the CI and
 * merge states into words. toJson then works from those copies alone, so the reply shows the
 * request as it stood at construction.
 */
#include "agentapi/records/change_dto.h"

#include "agentapi/records/json_list.h"
#include "model/project.h"
#include "model/provider.h"
#include "model/pull_request_cache.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

using namespace Qt::StringLiterals;

namespace {

// Agents read "queued" where the forge's state says the checks wait to start.
QString checksWord(CIState state)
{
    // Only the waiting state is renamed; the other states go out under their raw text.
    return state == CIState::waiting ? u"queued"_s : rawText(state);
}

QString mergeableWord(MergeableState state)
{
    switch (state) {
    case MergeableState::mergeable:
        return u"mergeable"_s;
    case MergeableState::conflicting:
        return u"conflicting"_s;
    // Leaves the switch to share the final return, so a value outside the listed cases also reads
    // "unknown".
    case MergeableState::unknown:
        break;
    }
    return u"unknown"_s;
}

} // namespace

AgentAPI::ChangeDTO::ChangeDTO(const Project& owner, const PullRequestCache& request)
    : project(owner.name()), projectId(uuidText(owner.id())), number(request.number()),
      ref(changeNumberText(request.isGitLab() ? Provider::gitlab : Provider::github, request.number())),
      title(request.title()), branch(request.headRefName()), base(request.baseRefName()), isDraft(request.isDraft()),
      mergeable(mergeableWord(request.mergeable())), needsReading(owner.needsReading(request)),
      filesChanged(request.changedFileCount()), openedAt(request.createdAt())
{
    // With no CI state the member stays empty, and toJson then leaves the "checks" key out.
    if (const std::optional<CIState> state = request.checks())
        checks = checksWord(*state);
}

QJsonObject AgentAPI::ChangeDTO::toJson() const
{
    QJsonObject object{
        {u"project"_s, project},
        {u"projectId"_s, projectId},
        {u"number"_s, number},
        {u"ref"_s, ref},
        {u"title"_s, title},
        {u"branch"_s, branch},
        {u"base"_s, base},
        {u"isDraft"_s, isDraft},
        {u"mergeable"_s, mergeable},
        {u"needsReading"_s, needsReading},
        {u"filesChanged"_s, filesChanged},
        {u"openedAt"_s, isoSeconds(openedAt)},
    };
    insertPresent(object, u"checks"_s, checks);
    return object;
}
