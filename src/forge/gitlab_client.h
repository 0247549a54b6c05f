#pragma once

#include "forge/authorized_request.h"
#include "forge/forge.h"
#include "forge/token_store.h"
#include "forge/wire_reader.h"
#include "platform/http_transport.h"
#include "platform/json_reader.h"

#include <QJsonArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class Defaults;

namespace GitLabWire {
struct Diff;
}

// Whether a reply record is a list of records.
template <typename T> inline constexpr bool isQList = false;
template <typename T> inline constexpr bool isQList<QList<T>> = true;

// The forge of a GitLab service over its REST API, version 4. It asks its
// token source at the start of every request; a 401 is met once by asking
// Tavrin's account for a fresh token through its renewal, which is saved
// and the request sent again. Writes go as form-encoded bodies. Reads that
// take several requests send them one after another. Nothing is cached,
// retried otherwise or logged.
class GitLabClient final : public Forge {
public:
    using TokenSource = TokenStore::Source;
    using Form = QList<std::pair<QString, QString>>;
    // Gives a fresh GitLab token from Tavrin's account.
    using Renewal = AuthorizedRequest::Renewal;

    static constexpr std::chrono::seconds requestTimeout{60};
    // The reads bound their cost by page sizes instead of paging on.
    static constexpr int projectsPerPage = 100;
    static constexpr int branchesPerPage = 100;
    static constexpr int diffsPerPage = 100;
    static constexpr int maximumDiffPages = 30;
    // One more than is kept, so that more than `keptPerRepository` shows.
    static constexpr int keptPerRepository = 50;
    static constexpr int commitsPerMergeRequest = 50;
    static constexpr int pipelinesPerRepository = 100;

    // `store` keeps a renewed token; `host` has no path. Without `renewal`, a
    // 401 fails at once.
    GitLabClient(HTTPTransport& transport, TokenSource token, QUrl host, TokenStore store, Renewal renewal = {});

    // The GitLab service from the settings.
    static QUrl hostAddress(const Defaults& defaults);
    // The store's GitLab token, read anew at each call.
    static TokenSource savedToken(TokenStore store);

    // "owner/name" as one path segment: everything but letters and digits
    // percent-encoded, the slash included.
    static QString projectPath(const RepoSlug& slug);
    static HTTPTransport::Request getRequest(const QUrl& url, const QString& token);
    static HTTPTransport::Request formRequest(const QUrl& url, const QString& token, const QByteArray& method,
                                              const Form& fields);
    // Statuses outside 2xx as errors: 429 as a pause when "Retry-After" is a
    // number, else as a spent budget; 401 as unauthorized; anything else as the
    // status with its body.
    static Result<void> checkStatus(const HTTPTransport::Response& response);

    // One request built with the token, renewed once on a 401; gives the body
    // of a 2xx answer.
    void perform(std::function<HTTPTransport::Request(const QString& token)> build, const QObject* context,
                 Done<QByteArray> done) const;
    // A GET below "/api/v4", read as one record or a list of records.
    template <typename Record> void get(const QString& path, const QObject* context, Done<Record> done) const
    {
        getBody(path, context, [done = std::move(done)](Result<QByteArray> body) {
            if (!body)
                return done(std::unexpected(body.error()));
            done(decoded<Record>(*body));
        });
    }
    // A form write below "/api/v4"; gives the answer's body as it came.
    void sendForm(const QByteArray& method, const QString& path, const Form& fields, const QObject* context,
                  Done<QByteArray> done) const;

    template <typename Record> static Result<Record> decoded(const QByteArray& body)
    {
        const auto document =
            JsonReader::read(body, {.top = isQList<Record> ? JsonReader::Top::Array : JsonReader::Top::Object});
        if (!document)
            return std::unexpected(ClientError::undecodable(document.error()));
        WireReader reader(WireReader::Fractions::allowed);
        Record record;
        if constexpr (isQList<Record>)
            record = reader.objects(document->toArray(), [&](const QJsonObject& object) {
                return Record::value_type::read(reader, object);
            });
        else
            record = Record::read(reader, document->toObject());
        if (!reader.ok())
            return std::unexpected(ClientError::undecodable(reader.error()));
        return record;
    }

    // The files of one page of a merge request's diffs, in GitLab's order.
    static QList<ChangedFile> diffPage(const QList<GitLabWire::Diff>& diffs);

    void login(const QObject* context, Done<std::optional<QString>> done) const override;
    void repositories(const QObject* context, Done<QList<RepositorySummary>> done) const override;
    // Repositories that cannot be read get no facts; when every one fails
    // alike for want of a connection or a sign-in, the read fails with that.
    void read(const QList<RepoSlug>& slugs, const QObject* context, Done<ForgeRead> done) const override;
    void changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                      Done<QList<ChangedFile>> done) const override;
    void branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const override;
    void closedChanges(const RepoSlug& slug, int limit, const QObject* context,
                       Done<QList<ClosedChange>> done) const override;
    // GitLab starts the branch at the base's tip; `oid` is not sent.
    void createBranch(const RepoSlug& slug, const QString& repositoryID, const QString& name, const QString& oid,
                      const QString& base, const QObject* context, Done<void> done) const override;
    // An answer that cannot be read still means the change is open: it comes
    // back with number 0 for the caller to read it again.
    void openChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                    const QString& title, const QString& body, const QObject* context,
                    Done<OpenedChange> done) const override;
    // Refuses a rebase, which GitLab decides per project; a 409 means the head
    // moved past `expectedHeadOid`.
    void merge(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& expectedHeadOid,
               MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
               Done<QString> done) const override;
    // Fails with a sentence of its own: commits' pipelines are not read here.
    void pipeline(const RepoSlug& slug, const QString& oid, const QObject* context,
                  Done<CommitPipeline> done) const override;
    // The draft state travels in the title: "Draft: " unless it starts so.
    void openDraftChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                         const QString& title, const QString& body, const QObject* context,
                         Done<OpenedChange> done) const override;
    // Sends the title without its leading draft marker.
    void markReady(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& title,
                   const QObject* context, Done<void> done) const override;
    void updateDescription(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& body,
                           const QObject* context, Done<void> done) const override;
    void retarget(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& base,
                  const QObject* context, Done<void> done) const override;

    // The title GitLab shows as a draft, and the title without a leading
    // "Draft:", "WIP:", "[draft]" or "(draft)" marker.
    static QString draftTitle(const QString& title);
    static QString readyTitle(const QString& title);

private:
    // The API address of a path below "/api/v4", or none when it is no URL.
    std::optional<QUrl> apiURL(const QString& path) const;
    void getBody(const QString& path, const QObject* context, Done<QByteArray> done) const;
    // A write whose answer is not read.
    void write(const QByteArray& method, const QString& path, const Form& fields, const QObject* context,
               Done<void> done) const;
    void open(const RepoSlug& slug, const QString& head, const QString& base, const QString& title, const QString& body,
              const QObject* context, Done<OpenedChange> done) const;
    struct FactsRead;
    void repositoryFacts(const RepoSlug& slug, const QObject* context, Done<RepositoryFacts> done) const;
    void readNext(QList<RepoSlug> rest, ForgeRead read, QList<ClientError> failures, const QObject* context,
                  Done<ForgeRead> done) const;

    HTTPTransport& m_transport;
    TokenSource m_token;
    QUrl m_host;
    TokenStore m_store;
    Renewal m_renewal;
};
