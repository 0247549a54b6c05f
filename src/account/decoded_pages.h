#pragma once

#include "account/read_failure.h"
#include "platform/background_work.h"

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

// The records of a read that comes page by page, each page decoded on the
// pool as it arrives, so that one page decodes while the next is on its way
// and the interface thread does none of it. A failure names the element's
// place in the whole read. Use on the interface thread.
template <ReplyRecord Row> class DecodedPages {
public:
    using Records = std::expected<QList<Row>, ReadFailure>;

    // Starts decoding the next page.
    void add(QJsonArray page)
    {
        const qsizetype first = m_rows;
        m_rows += page.size();
        m_pages.append(QtConcurrent::task([page = std::move(page), first] { return decode(page, first); })
                           .withPriority(int(PoolPriority::userInitiated))
                           .spawn());
    }

    // Every page's records in order, or the first failure, once the pages
    // have all decoded; `done` runs on this thread while `context` lives.
    void finish(const QObject* context, std::function<void(Records)> done)
    {
        runInBackground(
            m_owner.get(),
            [pages = std::exchange(m_pages, {}), rows = m_rows]() mutable {
                Records records = QList<Row>();
                records->reserve(rows);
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
    // Owns the hand-back of the last step, so none arrives once the pages go.
    // Let go later: the pages' last holder may be the hand-back itself.
    QScopedPointer<QObject, QScopedPointerDeleteLater> m_owner{new QObject};
    QList<QFuture<Records>> m_pages;
    qsizetype m_rows = 0;
};
