#include "cloud/change_stream.h"

#include "account/supabase_auth.h"
#include "cloud/holds_row.h"
#include "platform/log.h"

#include <QJsonObject>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

struct Watched {
    ChangeStream::Half half;
    QString schema;
    QStringList tables;
};

// The stack rows live beside the bench's own in the account's schema, under
// the names the account client reads them by; which table changed, not its
// schema, tells the two halves apart.
const QList<Watched>& watched()
{
    static const QList<Watched> tables{
        {ChangeStream::Half::tavrin, u"tavrbench"_s,
         {u"tavrin_packages"_s, u"tavrin_projects"_s, u"tavrin_services"_s, u"tavrin_analyses"_s,
          u"tavrin_lockfiles"_s, u"tavrin_briefings"_s}},
        {ChangeStream::Half::bench, u"tavrbench"_s,
         {u"categories"_s, u"projects"_s, u"tasks"_s, u"remotes"_s, u"reviews"_s, u"time_entries"_s,
          u"time_sessions"_s, u"planned_days"_s, u"task_files"_s, u"tombstones"_s, u"settings"_s}},
    };
    return tables;
}

std::optional<ChangeStream::Half> halfOf(const QString& schema, const QString& table)
{
    for (const Watched& group : watched())
        if (group.schema == schema && group.tables.contains(table))
            return group.half;
    return std::nullopt;
}

QString textOr(const QJsonObject& data, QStringView key)
{
    const QJsonValue value = data.value(key);
    return value.isString() ? value.toString() : u"?"_s;
}

} // namespace

ChangeStream::ChangeStream(SupabaseAuth& auth, const ModelContext& held, Ring ring, Timing timing, QObject* parent)
    : QObject(parent),
      m_channel(auth,
                RealtimeChannel::Setup{
                    .topic = [] { return std::expected<QString, SupabaseError>(topic.toString()); },
                    .config = {{u"broadcast"_s, QJsonObject{{u"self"_s, false}}},
                               {u"presence"_s, QJsonObject{{u"key"_s, u""_s}}},
                               {u"postgres_changes"_s, subscriptions()}},
                    .onChannelError = RealtimeChannel::OnChannelError::stayOpen,
                    .name = u"Realtime"_s,
                    .log = &lcRealtime,
                    // Only which table changed, how, and a deleted row's key
                    // decide a ring; the rows themselves are never read.
                    .unread = {{"payload", "data", "record"}, {"payload", "data", "columns"}},
                },
                timing.channel),
      m_held(held), m_ring(std::move(ring)), m_ringWait(timing.ringWait)
{
    connect(&m_channel, &RealtimeChannel::arrived, this, &ChangeStream::changed);
    connect(&m_channel, &RealtimeChannel::joinedChanged, this, &ChangeStream::isConnectedChanged);
}

QJsonArray ChangeStream::subscriptions()
{
    QJsonArray list;
    for (const Watched& group : watched())
        for (const QString& table : group.tables)
            list.append(QJsonObject{{u"event"_s, u"*"_s}, {u"schema"_s, group.schema}, {u"table"_s, table}});
    return list;
}

void ChangeStream::start()
{
    m_channel.start();
}

void ChangeStream::stop()
{
    m_waits.clear();
    m_channel.stop();
}

void ChangeStream::changed(const PhoenixFrame& frame)
{
    if (frame.event != u"postgres_changes"_s)
        return;
    const QJsonValue dataValue = frame.payload.value(u"data"_s);
    if (!dataValue.isObject())
        return;
    const QJsonObject data = dataValue.toObject();
    const std::optional<Half> half =
        halfOf(data.value(u"schema"_s).toString(), data.value(u"table"_s).toString());
    if (!half || !concernsUs(data))
        return;
    std::shared_ptr<QTimer>& wait = m_waits[*half];
    if (!wait) {
        qCInfo(lcRealtime, "Realtime: %s on %s.%s", qPrintable(textOr(data, u"type")),
               qPrintable(textOr(data, u"schema")), qPrintable(textOr(data, u"table")));
        wait = std::make_shared<QTimer>();
        wait->setSingleShot(true);
        wait->setTimerType(Qt::PreciseTimer);
        const Half rung = *half;
        connect(wait.get(), &QTimer::timeout, this, [this, rung] { m_ring(rung); });
    }
    wait->start(m_ringWait);
}

bool ChangeStream::concernsUs(const QJsonObject& data) const
{
    if (data.value(u"type"_s).toString() != u"DELETE"_s)
        return true;
    const QUuid id(data.value(u"old_record"_s).toObject().value(u"id"_s).toString());
    if (id.isNull())
        return true;
    return CloudStore::holdsRow(m_held, data.value(u"table"_s).toString(), id).value_or(true);
}

#include "moc_change_stream.cpp"
