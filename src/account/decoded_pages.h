#pragma once

#include "account/content_range_total.h"
#include "account/json_fields.h"
#include "account/read_failure.h"
#include "platform/background_work.h"
#include "platform/http_transport.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>

#include <concepts>
#include <expected>
#include <functional>
#include <utility>

// A record read from one element of a reply, at `path` within it.
template <typename Row>
concept ReplyRecord = requires(const QJsonValue& value, const QStringList& path) {
    { Row::read(value, path) } -> std::same_as<std::expected<Row, ReadFailure>>;
};

// The records of a read that comes page by page, each page parsed and
// decoded on the pool as it arrives, so that one page decodes while the next
// is on its way and the interface thread does none of it. A failure names the
// element's place in the whole read. Use on the interface thread.
template <ReplyRecord Row> class DecodedPages {
public:
    using Records = std::expected<QList<Row>, ReadFailure>;

    // Starts decoding the next page's reply, whose first row is the read's
    // `first`, and says how many rows it holds. The range the reply states
    // counts them, so that its parsing goes to the pool too; a reply without
    // one is parsed here to count them.
    std::expected<qsizetype, ReadFailure> add(const HTTPTransport::Response& reply, qsizetype first)
    {
        if (const std::optional<qsizetype> rows = contentRangeRows(reply.header("Content-Range"), first)) {
            spawn([body = reply.body, first, rows = *rows] { return decodeBody(body, first, rows); });
            return *rows;
        }
        auto page = JsonFields::parseRows(reply.body);
        if (!page)
            return std::unexpected(page.error());
        const qsizetype rows = page->size();
        spawn([page = std::move(*page), first] { return decode(page, first); });
        return rows;
    }

    // Every page's records in order, or the first failure, once the pages
    // have all decoded; `done` runs on this thread while `context` lives.
    void finish(const QObject* context, std::function<void(Records)> done)
    {
        runInBackground(
            m_owner.get(),
            [pages = std::exchange(m_pages, {})]() mutable {
                Records records = QList<Row>();
                for (QFuture<Records>& page : pages) {
                    Records decoded = page.takeResult();
                    if (!decoded)
                        return Records(std::unexpected(decoded.error()));
                    records->append(std::move(*decoded));
                }
                return records;
            },
            [guard = QPointer<const QObject>(context), done = std::move(done)](Records records) {
                if (guard)
                    done(std::move(records));
            },
            PoolPriority::userInitiated);
    }

    // The records of one page whose first element is the read's `first`.
    static Records decode(const QJsonArray& page, qsizetype first)
    {
        QList<Row> records;
        records.reserve(page.size());
        for (qsizetype i = 0; i < page.size(); ++i) {
            auto record = Row::read(page.at(i), {QString::number(first + i)});
            if (!record)
                return std::unexpected(record.error());
            records.append(std::move(*record));
        }
        return records;
    }

private:
    template <typename Work> void spawn(Work work)
    {
        m_pages.append(spawnInBackground(std::move(work), PoolPriority::userInitiated));
    }

    // The records of a page's body that its reply says holds `rows` rows.
    static Records decodeBody(const QByteArray& body, qsizetype first, qsizetype rows)
    {
        const auto page = JsonFields::parseRows(body);
        if (!page)
            return std::unexpected(page.error());
        if (page->size() != rows)
            return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::other,
                                               .path = {},
                                               .detail = QStringLiteral("a page holds other rows than its range says")});
        return decode(*page, first);
    }

    // Owns the hand-back of the last step, so none arrives once the pages go.
    // Let go later: the pages' last holder may be the hand-back itself.
    QScopedPointer<QObject, QScopedPointerDeleteLater> m_owner{new QObject};
    QList<QFuture<Records>> m_pages;
};
