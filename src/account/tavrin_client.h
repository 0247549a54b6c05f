#pragma once

#include "account/briefing_refusal.h"
#include "account/read_failure.h"
#include "account/supabase_auth.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <concepts>
#include <memory>
#include <variant>

// A record read from one element of a reply, at `path` within it.
template <typename Row>
concept ReplyRecord = requires(const QJsonValue& value, const QStringList& path) {
    { Row::read(value, path) } -> std::same_as<std::expected<Row, ReadFailure>>;
};

// The client of the hosted account: its row tables under "rest/v1" in the
// schema "tavrbench". A small value over the one session and a transport that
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
    // gathered page by page.
    template <ReplyRecord Row>
    void fetchAll(const QString& table, const QString& order, const QString& token, const QObject* context,
                  Done<QList<Row>> done) const
    {
        fetchAllRows(table, order, token, context, decoding<Row>(table, std::move(done)));
    }
    // The rows of `table` as one reply gives them.
    template <ReplyRecord Row>
    void fetchRows(const QString& table, const QString& token, const QObject* context, Done<QList<Row>> done) const
    {
        fetchRowsOnce(table, token, context, decoding<Row>(table, std::move(done)));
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

    // The paged read without decoding, for the records' templates.
    void fetchAllRows(const QString& table, const QString& order, const QString& token, const QObject* context,
                      Done<QJsonArray> done) const;
    void fetchRowsOnce(const QString& table, const QString& token, const QObject* context, Done<QJsonArray> done) const;

private:
    struct PagedRead;
    // Whether a read asks the backend to count the table's rows.
    enum class Count { exact, none };

    template <ReplyRecord Row> static Done<QJsonArray> decoding(const QString& table, Done<QList<Row>> done)
    {
        return [table, done = std::move(done)](std::expected<QJsonArray, SupabaseError> rows) {
            if (!rows)
                return done(std::unexpected(rows.error()));
            QList<Row> records;
            records.reserve(rows->size());
            for (qsizetype i = 0; i < rows->size(); ++i) {
                auto record = Row::read(rows->at(i), {QString::number(i)});
                if (!record)
                    return done(std::unexpected(readFailure(table, record.error())));
                records.append(std::move(*record));
            }
            done(std::move(records));
        };
    }
    static SupabaseError readFailure(const QString& table, const ReadFailure& failure);

    void nextPage(std::shared_ptr<PagedRead> read) const;
    // One GET of the table with these query items.
    void get(const QString& table, const QList<std::pair<QString, QString>>& query, const QString& token,
             Count count, const QObject* context, Done<HTTPTransport::Response> done) const;
    std::optional<QUrl> tableAddress(const QString& table, const QList<std::pair<QString, QString>>& query) const;

    SupabaseAuth* m_auth;
    HTTPTransport* m_transport;
};
