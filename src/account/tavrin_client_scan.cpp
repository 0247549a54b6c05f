/*
 * Scans repositories on both forges through the web API, merges what was found into one result
 * and, in a separate call, writes it back to the stored package rows. A scan splits its keys by
 * forge, gets one token, starts both requests and merges the payloads that came back. A forge may
 * give no payload without that being an error, but a refused sign-in, a rate limit or a network
 * failure is handed on as one. The write-back leaves the cached objects alone and only sends
 * patches.
 */
#include "account/tavrin_client.h"

#include "account/paired_requests.h"
#include "model/tavrin_package.h"
#include "platform/step_recipe.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Both lists' entries, each once, in the order first met.
QStringList unionOf(QStringList kept, const QStringList& more)
{
    // Only the additions are checked, so `kept` has to arrive without repeats of its own: a, b
    // joined with b, c, c gives a, b, c.
    for (const QString& entry : more)
        if (!kept.contains(entry))
            kept.append(entry);
    return kept;
}

// The version most repositories have; none when no repository has one.
std::optional<QString> mostCommonVersion(const QMap<QString, std::optional<QString>>& versionsByRepo)
{
    QHash<QString, int> counts;
    std::optional<QString> best;
    for (const std::optional<QString>& version : versionsByRepo) {
        if (!version)
            continue;
        const int count = ++counts[*version];
        // A version must beat the leader, not just equal it, so a tie goes to the one that reached
        // the count first in the map's key order. With a: 1.0, b: 2.0, c: 2.0, d: 1.0 the lead
        // passes to 2.0 at c; d only draws level, so 2.0 stays.
        if (!best || count > counts.value(*best))
            best = version;
    }
    return best;
}

bool byLocale(const QString& left, const QString& right)
{
    return QString::localeAwareCompare(left, right) < 0;
}

QStringList sortedUnion(const QStringList& projects, const QStringList& repos)
{
    QStringList merged = unionOf(projects, repos);
    // Plain string order, unlike byLocale, so the stored list does not depend on the user's
    // language.
    std::ranges::sort(merged);
    return merged;
}

} // namespace

// Asks one forge for its scan and answers with a payload, an error or none; scanned() judges a
// none once both sides have answered. For me/app and me/site the query is repos=me/app%2Cme/site,
// with the comma encoded and the slash kept.
void TavrinClient::scanRequest(const QString& path, const QStringList& names, const QString& token,
                               const QObject* context, Done<std::optional<WebReplies::ScanPayload>> done) const
{
    // A forge without repositories costs no request.
    if (names.isEmpty())
        return done(std::nullopt);
    std::optional<QUrl> url = siteAddress(path);
    if (!url)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
    // The names go as one value, encoded whole.
    url->setQuery(u"repos="_s + QString::fromLatin1(QUrl::toPercentEncoding(names.join(u','), "/")), QUrl::StrictMode);
    const TavrinClient client = *this;
    get(*url, token, std::chrono::seconds(90), context, [client, done = std::move(done)](std::expected<WebReply, SupabaseError> reply) {
        if (!reply)
            return done(std::unexpected(reply.error()));
        if (isSuccess(reply->status)) {
            auto payload = WebReplies::ScanPayload::read(reply->body);
            if (!payload)
                return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::unreadable, .read = payload.error()}));
            return done(std::optional(std::move(*payload)));
        }
        if (reply->status == 429)
            return done(std::unexpected(SupabaseError::of(TavrinError::Kind::scanRateLimited)));
        if (reply->status == 401)
            return done(std::unexpected(client.refusedSignIn(reply->body)));
        // Any other status, such as 500, counts as no payload, so what the other forge found can
        // still be used.
        done(std::nullopt);
    });
}

// A scan of both forges' repositories as a recipe of named steps: the
// session's token, then both forges' scans at once, then their payloads merged.
class TavrinClient::RepositoryScan : public StepRecipe<RepositoryScan> {
public:
    void askToken() { m_client.m_auth->bearerToken(context(), next(&RepositoryScan::scanBoth)); }

private:
    friend StepRecipe;
    using Payload = std::optional<WebReplies::ScanPayload>;
    using Payloads = std::expected<std::pair<Payload, Payload>, SupabaseError>;

    RepositoryScan(const TavrinClient& client, QStringList github, QStringList gitlab, const QObject* context,
                   Done<ScanResult> done)
        : StepRecipe(context), m_client(client), m_github(std::move(github)), m_gitlab(std::move(gitlab)),
          m_done(std::move(done))
    {}

    // Packs one forge's request as a function that bothAtOnce can start with a context and
    // callback of its own. It captures copies, so it does not rely on the recipe object.
    PairedStart<Payload> side(const QString& path, const QStringList& names, const QString& token) const
    {
        return [client = m_client, path, names, token](const QObject* job, Done<Payload> answer) {
            client.scanRequest(path, names, token, job, std::move(answer));
        };
    }
    void scanBoth(const std::expected<QString, SupabaseError>& token)
    {
        if (!token)
            return m_done(std::unexpected(token.error()));
        bothAtOnce<Payload>(side(u"api/github/scan"_s, m_github, *token), side(u"api/gitlab/scan"_s, m_gitlab, *token),
                            context(), next(&RepositoryScan::scanned));
    }
    void scanned(const Payloads& payloads)
    {
        if (!payloads)
            return m_done(std::unexpected(payloads.error()));
        // GitHub's payload goes first, which matters to the merge: the first payload to name a
        // package supplies the fields that are not merged, while the last to name a skipped
        // repository wins.
        QList<WebReplies::ScanPayload> present;
        for (const Payload& payload : {payloads->first, payloads->second})
            if (payload)
                present.append(*payload);
        // Empty lists on both sides end here too, not only two forges that gave no payload.
        if (present.isEmpty())
            return m_done(std::unexpected(SupabaseError::of(TavrinError::Kind::scanFailed)));
        m_done(mergeScanPayloads(present));
    }

    TavrinClient m_client;
    QStringList m_github;
    QStringList m_gitlab;
    Done<ScanResult> m_done;
};

void TavrinClient::scan(const QStringList& keys, const QObject* context, Done<ScanResult> done) const
{
    QStringList github;
    QStringList gitlab;
    // Both prefixes are seven characters long, so github:me/app becomes me/app. A key with neither
    // prefix is dropped without an error.
    for (const QString& key : keys) {
        if (key.startsWith(u"github:"_s))
            github.append(key.sliced(7));
        else if (key.startsWith(u"gitlab:"_s))
            gitlab.append(key.sliced(7));
    }
    (void)RepositoryScan::begin(&RepositoryScan::askToken, *this, github, gitlab, context, std::move(done));
}

ScanResult TavrinClient::mergeScanPayloads(const QList<WebReplies::ScanPayload>& payloads)
{
    ScanResult result;
    // The hashes hold positions, not pointers, because the lists may move their items as they
    // grow. Sorting changes the positions, so it has to wait until every payload is in.
    QHash<QString, qsizetype> packageAt;
    QHash<QString, qsizetype> stackAt;
    QHash<QString, qsizetype> skippedAt;
    for (const WebReplies::ScanPayload& payload : payloads) {
        result.reposScanned += payload.reposScanned;
        for (const ScanResult::Skipped& skipped : payload.skipped.value_or(QList<ScanResult::Skipped>())) {
            // A repository skipped twice keeps the later word on it.
            if (const auto at = skippedAt.constFind(skipped.repo); at != skippedAt.cend()) {
                result.skipped[*at] = skipped;
            } else {
                skippedAt.insert(skipped.repo, result.skipped.size());
                result.skipped.append(skipped);
            }
        }
        for (const ScanResult::Package& package : payload.packages) {
            const auto at = packageAt.constFind(package.id());
            if (at == packageAt.cend()) {
                packageAt.insert(package.id(), result.packages.size());
                result.packages.append(package);
                continue;
            }
            // Found twice: the repositories and versions of both, and the
            // version most of them have.
            ScanResult::Package& stored = result.packages[*at];
            stored.repos = unionOf(stored.repos, package.repos);
            // Insert replaces, so for a repository in both payloads the later entry stands, even
            // one without a version.
            for (auto entry = package.versionsByRepo.cbegin(); entry != package.versionsByRepo.cend(); ++entry)
                stored.versionsByRepo.insert(entry.key(), entry.value());
            // Counted afresh, since neither payload's own value covers both: a at 1.0 in one, b
            // and c at 2.0 in the other, gives 2.0. A package met once keeps the value it came
            // with.
            stored.installedVersion = mostCommonVersion(stored.versionsByRepo);
        }
        for (const ScanResult::Stack& stack : payload.stacks) {
            const auto at = stackAt.constFind(stack.packageName);
            if (at == stackAt.cend()) {
                stackAt.insert(stack.packageName, result.stacks.size());
                result.stacks.append(stack);
            } else {
                result.stacks[*at].repos = unionOf(result.stacks[*at].repos, stack.repos);
            }
        }
    }
    // Most repositories first, then by name; the stable sort leaves full ties in the order first
    // met.
    std::ranges::stable_sort(result.packages, [](const ScanResult::Package& left, const ScanResult::Package& right) {
        if (left.repos.size() != right.repos.size())
            return left.repos.size() > right.repos.size();
        return byLocale(left.displayName, right.displayName);
    });
    std::ranges::stable_sort(result.stacks, [](const ScanResult::Stack& left, const ScanResult::Stack& right) {
        if (left.repos.size() != right.repos.size())
            return left.repos.size() > right.repos.size();
        return byLocale(left.name, right.name);
    });
    std::ranges::stable_sort(result.skipped, [](const ScanResult::Skipped& left, const ScanResult::Skipped& right) {
        return byLocale(left.name, right.name);
    });
    return result;
}

// Builds one patch for each cached package the scan found, matched by name and registry or,
// failing that, for a runtime, by name among the stacks; the rest are passed over. Repositories
// are only added, never taken out. The values are gathered into the writes before any is sent.
void TavrinClient::updatePackageVersions(const QList<ScanResult::Package>& packages,
                                         const QList<ScanResult::Stack>& stacks,
                                         const QList<const TavrinPackage*>& cached, const QObject* context,
                                         Done<void> done) const
{
    QList<RowWrite> writes;
    for (const TavrinPackage* package : cached) {
        QStringList projects;
        TextMap versions = package->versionsByRepo();
        std::optional<QString> installed = package->installedVersion();
        const auto found = std::ranges::find_if(packages, [&](const ScanResult::Package& scanned) {
            return scanned.packageName == package->packageName() && scanned.registry == package->registry();
        });
        if (found != packages.end()) {
            projects = sortedUnion(package->projects(), found->repos);
            // A scanned repository without a version keeps the one on record: with a at 1.0
            // stored, a scan giving none for a and 2.0 for b leaves a at 1.0 and adds b at 2.0.
            for (auto entry = found->versionsByRepo.cbegin(); entry != found->versionsByRepo.cend(); ++entry)
                if (entry.value())
                    versions.insert(entry.key(), *entry.value());
            if (found->installedVersion)
                installed = found->installedVersion;
        } else if (package->registry() == u"runtime"_s) {
            const auto stack = std::ranges::find_if(
                stacks, [&](const ScanResult::Stack& scanned) { return scanned.packageName == package->packageName(); });
            if (stack == stacks.end())
                continue;
            // A stack contributes repositories only; the row's versions go back as they were.
            projects = sortedUnion(package->projects(), stack->repos);
        } else {
            continue;
        }
        QJsonObject byRepo;
        for (auto entry = versions.cbegin(); entry != versions.cend(); ++entry)
            byRepo.insert(entry.key(), entry.value());
        writes.append({"PATCH", u"tavrin_packages"_s, package->id(),
                       QJsonObject{{u"projects"_s, QJsonArray::fromStringList(projects)},
                                   {u"installed_version"_s, installed ? QJsonValue(*installed) : QJsonValue()},
                                   {u"versions_by_repo"_s, byRepo}}});
    }
    writeInTurn(writes, context, std::move(done));
}
