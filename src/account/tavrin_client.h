#pragma once

#include "account/briefing_refusal.h"
#include "account/account_rows.h"
#include "account/decoded_pages.h"
#include "account/read_failure.h"
#include "account/supabase_auth.h"
#include "account/web_replies.h"
#include "stack/scan_repo.h"
#include "stack/scan_result.h"
#include "stack/tavrin_linked_account.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <chrono>
#include <concepts>
#include <memory>
#include <variant>

class ModelContext;
class TavrinPackage;
struct ServiceSnapshot;

// The client of the hosted account: its row tables under "rest/v1" in the
// schema "tavrbench", and its web API under the site address. A small value over the one session and a transport that
// keeps nothing between calls; make one wherever it is needed. A refusal or a
// reply that breaks its records fails with the table's name in the error; a
// read never gives part of a table. Nothing is retried. Use on the interface
// thread; `done` is called once while `context` lives.
class TavrinClient {
public:
    template <typename T> using Done = SupabaseAuth::Done<T>;

    static constexpr qsizetype pageSize = 1000;
    static constexpr int maxPages = 1000;

    TavrinClient(SupabaseAuth& auth, HTTPTransport& transport) : m_auth(&auth), m_transport(&transport) {}

    // Every row of `table` in the order of `order` (columns separated by ","),
    // gathered page by page, each page parsed and decoded on the pool while
    // the next is fetched.
    template <ReplyRecord Row>
    void fetchAll(const QString& table, const QString& order, const QString& token, const QObject* context,
                  Done<QList<Row>> done) const
    {
        auto pages = std::make_shared<DecodedPages<Row>>();
        fetchPages(table, order, token, context,
                   [pages](const HTTPTransport::Response& reply, qsizetype first) { return pages->add(reply, first); },
                   [pages, table, context, done = std::move(done)](std::expected<void, SupabaseError> fetched) {
                       if (!fetched)
                           return done(std::unexpected(fetched.error()));
                       pages->finish(context, [pages, table, done](typename DecodedPages<Row>::Records records) {
                           if (!records)
                               return done(std::unexpected(readFailure(table, records.error())));
                           done(std::move(*records));
                       });
                   });
    }
    // Query items that narrow a read, such as {"id", "eq.<id>"}.
    using Filter = QList<std::pair<QString, QString>>;
    // The rows of `table` as one reply gives them.
    template <ReplyRecord Row>
    void fetchRows(const QString& table, const QString& token, const QObject* context, Done<QList<Row>> done,
                   const Filter& filter = {}) const
    {
        fetchRowsOnce(table, token, context, decoding<Row>(table, std::move(done)), filter);
    }
    // POST, PATCH or DELETE on `table`, limited to the row `id` when given. A
    // null value in `body` clears its column.
    void writeRows(const QByteArray& method, const QString& table, const std::optional<QUuid>& id,
                   const std::optional<QJsonObject>& body, const QObject* context, Done<void> done) const;

    // Starts watching a package: one new row of "tavrin_packages" for the
    // account `userID`, the name as both "name" and "package_name".
    void addPackage(const QString& name, const QString& registry, const QUuid& userID, const QObject* context,
                    Done<void> done) const;
    // Starts watching a platform of the catalog: one new row of
    // "tavrin_services", with no place in the user's order.
    void addService(const QString& platformID, const QUuid& userID, const QObject* context, Done<void> done) const;

    // A refused briefing, or the session's or the network's failure as it came.
    using BriefingFailure = std::variant<BriefingRefusal, SupabaseError>;
    // Asks the web API to write the briefings of the releases from `from` to
    // `to`; they arrive with a later read of the briefing rows.
    void requestBriefing(const QString& registry, const QString& name, const QString& from, const QString& to,
                         const QObject* context, std::function<void(std::expected<void, BriefingFailure>)> done) const;
    // The account web API. A POST body leaves out the keys whose value is
    // absent; a GET hands back the body and status whatever the status.
    using WebBody = QList<std::pair<QString, std::optional<QJsonValue>>>;
    struct WebReply {
        QByteArray body;
        int status = 0;
    };
    struct Sender {
        QString name;
        QString email;
    };
    // The body of a 2xx reply. A 401 is the refused sign-in; any other status
    // fails with the body's "error" as the message.
    void post(const QString& path, const WebBody& body, std::chrono::seconds timeout, const QObject* context,
              Done<QByteArray> done) const;
    void get(const QUrl& url, const QString& token, std::chrono::seconds timeout, const QObject* context,
             Done<WebReply> done) const;
    // A message for the people who run the service. With a sender it goes
    // without the session's token, so it works signed out.
    void contact(const QString& topic, const QString& message, const QString& path, const std::optional<Sender>& sender,
                 const QObject* context, Done<void> done) const;
    static bool isMFARequired(const QByteArray& body);
    // A status from 200 to 299.
    static bool isSuccess(int status) { return status >= 200 && status <= 299; }
    // Hears a POST out without reading its body.
    static Done<QByteArray> bodyIgnored(Done<void> done);
    // A refusal carrying the whole body as its text, none when it is not UTF-8.
    static SupabaseError bodyRefusal(const WebReply& reply);
    // The site address with `path` appended.
    std::optional<QUrl> siteAddress(const QString& path) const;
    // The row table's address under "rest/v1" with these query items, each
    // value percent-encoded whole ("+" included, so it never reads as a blank).
    std::optional<QUrl> tableAddress(const QString& table, const QList<std::pair<QString, QString>>& query) const;

    // The stack read: every row of the six stack tables and the profile, made
    // the stack caches' contents with one save. Rows read of packages,
    // projects, platforms, analyses and briefings.
    struct StackCounts {
        qsizetype packages = 0;
        qsizetype projects = 0;
        qsizetype services = 0;
        qsizetype analyses = 0;
        qsizetype briefings = 0;
        friend bool operator==(const StackCounts&, const StackCounts&) = default;
    };
    void readStack(ModelContext& caches, const QObject* context, Done<StackCounts> done) const;
    // The profile row; none when the account has none.
    void profile(const QObject* context, Done<std::optional<TavrinProfile>> done) const;

    // Single-purpose operations of the account.
    void gitLabToken(const QObject* context, Done<QString> done) const;
    void revokeGitHubToken(const QString& token, const QObject* context, Done<void> done) const;
    // Takes the project of the repository `key` out of the account, or, with
    // no such project, the key out of the scanned repositories.
    void deleteProject(const QString& key, const QObject* context, Done<void> done) const;
    // The health level last alerted for a watched platform, or none to clear it.
    void recordAlert(const QUuid& id, const std::optional<QString>& indicator, const QObject* context,
                     Done<void> done) const;

    // Table writes.
    void deletePackage(const QUuid& id, const QObject* context, Done<void> done) const;
    void setSkippedVersion(const QUuid& id, const std::optional<QString>& version, const QObject* context,
                           Done<void> done) const;
    void setPackageProjects(const QUuid& id, const QStringList& projects, const QObject* context,
                            Done<void> done) const;
    void setServiceProjects(const QUuid& id, const QStringList& projects, const QObject* context,
                            Done<void> done) const;
    void deleteService(const QUuid& id, const QObject* context, Done<void> done) const;
    void setScanRepos(const QStringList& keys, const QUuid& profileID, const QObject* context, Done<void> done) const;
    void setIncludePrerelease(bool include, const QUuid& profileID, const QObject* context, Done<void> done) const;
    void trackScannedPackage(const ScanResult::Package& package, qint64 sortOrder, const QUuid& accountID,
                             const QObject* context, Done<void> done) const;
    void trackScannedStack(const ScanResult::Stack& stack, qint64 sortOrder, const QUuid& accountID,
                           const QObject* context, Done<void> done) const;
    // One write per platform whose stored place differs from its place in the
    // list, one after another; the first failure stops the rest.
    void setServiceOrder(const QList<ServiceSnapshot>& services, const QObject* context, Done<void> done) const;
    // Makes sure the account has a project backed by the repository `key` and
    // scans it.
    void saveProject(const QString& key, const QUuid& accountID, const QObject* context, Done<void> done) const;

    // Scans the repositories of `keys` on both forges at once and merges what
    // they found.
    void scan(const QStringList& keys, const QObject* context, Done<ScanResult> done) const;
    // One forge's scan; none for no paths or a status that gives no payload.
    void scanRequest(const QString& path, const QStringList& names, const QString& token, const QObject* context,
                     Done<std::optional<WebReplies::ScanPayload>> done) const;
    static ScanResult mergeScanPayloads(const QList<WebReplies::ScanPayload>& payloads);
    // Writes what a scan found into the account's rows of the cached packages
    // it matched, one after another; the first failure stops the rest.
    void updatePackageVersions(const QList<ScanResult::Package>& packages, const QList<ScanResult::Stack>& stacks,
                               const QList<const TavrinPackage*>& cached, const QObject* context,
                               Done<void> done) const;

    // Linked forge accounts.
    void registerGitHub(const QString& token, const QObject* context,
                        Done<WebReplies::GitHubRegistration> done) const;
    void registerGitLab(const QString& accessToken, const std::optional<QString>& refreshToken,
                        const QObject* context, Done<void> done) const;
    void linkedAccounts(const QObject* context, Done<QList<TavrinLinkedAccount>> done) const;
    void unlinkAccount(const TavrinLinkedAccount& account, const QObject* context, Done<void> done) const;
    // The repositories both forges' linked accounts reach, GitHub's first, and
    // how many GitHub could not read.
    struct Repositories {
        QList<ScanRepo> repos;
        qint64 unreadable = 0;
    };
    void scanRepos(const QObject* context, Done<Repositories> done) const;
    void deleteAccount(const QObject* context, Done<void> done) const;

    // One row write in a sequence.
    struct RowWrite {
        QByteArray method;
        QString table;
        std::optional<QUuid> id;
        std::optional<QJsonObject> body;
    };
    // The writes one after another, each after the previous answer.
    void writeInTurn(QList<RowWrite> writes, const QObject* context, Done<void> done) const;

    // The paged read without decoding, for the records' templates.
    void fetchAllRows(const QString& table, const QString& order, const QString& token, const QObject* context,
                      Done<QJsonArray> done) const;
    void fetchRowsOnce(const QString& table, const QString& token, const QObject* context, Done<QJsonArray> done,
                       const Filter& filter = {}) const;

private:
    struct PagedRead;
    class LinkedAccountsRead;
    class ProjectRemoval;
    class ProjectSave;
    class RepositoryListing;
    class RepositoryScan;
    // The account's project rows, read with the session's token.
    void projectRows(const QObject* context, Done<QList<AccountRows::Project>> done) const;
    // Whether a read asks the backend to count the table's rows.
    enum class Count { exact, none };

    template <ReplyRecord Row> static Done<QJsonArray> decoding(const QString& table, Done<QList<Row>> done)
    {
        return [table, done = std::move(done)](std::expected<QJsonArray, SupabaseError> rows) {
            if (!rows)
                return done(std::unexpected(rows.error()));
            auto records = DecodedPages<Row>::decode(*rows, 0);
            if (!records)
                return done(std::unexpected(readFailure(table, records.error())));
            done(std::move(*records));
        };
    }
    static SupabaseError readFailure(const QString& table, const ReadFailure& failure);

    // Takes a page's reply, whose first row is the read's `first`, and says
    // how many rows it holds, or why it cannot be read.
    using PageTaker =
        std::function<std::expected<qsizetype, ReadFailure>(const HTTPTransport::Response& reply, qsizetype first)>;
    // The paged read: each page to `take` as it comes, then the end to `done`.
    void fetchPages(const QString& table, const QString& order, const QString& token, const QObject* context,
                    PageTaker take, Done<void> done) const;
    void nextPage(std::shared_ptr<PagedRead> read) const;
    // The signed-in user's own profile row, asked for by id; a row of anyone
    // else is refused rather than taken for theirs.
    void readProfile(const QString& token, const QObject* context, Done<std::optional<TavrinProfile>> done) const;
    // One GET of the table with these query items.
    void get(const QString& table, const QList<std::pair<QString, QString>>& query, const QString& token,
             Count count, const QObject* context, Done<HTTPTransport::Response> done) const;
    // A 401 of the web API: the second factor when its body says so (a
    // signed-in session then owes the code), else the refused token.
    SupabaseError refusedSignIn(const QByteArray& body) const;
    // The site address of `path` and a bearer token, handed to `go` with
    // `done`; a failure of either goes to `done` and nothing is sent.
    template <typename T, typename Go>
    void withSiteToken(const QString& path, const QObject* context, Done<T> done, Go go) const
    {
        const std::optional<QUrl> url = siteAddress(path);
        if (!url)
            return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
        m_auth->bearerToken(context, [url = *url, done = std::move(done), go](std::expected<QString, SupabaseError> token) {
            if (!token)
                return done(std::unexpected(token.error()));
            go(url, *token, done);
        });
    }
    // Sends a POST and maps its status: a 2xx gives the body, a 401 is the
    // refused sign-in, a 429 `tooMany` when given, anything else the body's
    // "error".
    void sendPost(const HTTPTransport::Request& request, const QObject* context,
                  std::optional<TavrinError::Kind> tooMany, Done<QByteArray> done) const;
    // Sends a web API request; only a transport failure fails.
    void sendWeb(const HTTPTransport::Request& request, const QObject* context, Done<WebReply> done) const;
    void readStackTables(const QString& token, ModelContext& caches, const QObject* context,
                         Done<StackCounts> done) const;

    SupabaseAuth* m_auth;
    HTTPTransport* m_transport;
};
