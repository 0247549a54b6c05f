/*
 * Keeps hand-off records in the settings as JSON, with a decoded copy in memory for readers. A
 * write never touches that copy: it decodes what is stored, changes one record and stores the
 * whole again. The settings' change signal then leads to a reload, which replaces the copy and
 * tells listeners, so a write from this store and one from elsewhere take the same path. Decoding
 * and encoding are a pair and must agree on field names and on how an absent field is shown.
 */
#include "code/workspace/handoff_store.h"

#include "code/workspace/code_log.h"
#include "git/git_ref_name.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

using AgentHandoff::Handoff;

// A text field that may be missing or null; nothing at all when it holds
// something else.
std::optional<std::optional<QString>> optionalText(const QJsonObject& record, QLatin1StringView key)
{
    // Three results come out of the two layers: an inner none for a missing or null field, the
    // text for a string, and an outer none for anything else, which makes the caller refuse the
    // record.
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional(value.toString());
}

std::optional<Handoff> decodeRecord(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject record = value.toObject();
    Handoff handoff;
    // These three fields are required. A missing one reads as undefined, which is not a string, so
    // it refuses the record just as a wrong type does.
    for (const auto& [key, field] : {std::pair{QLatin1StringView("branch"), &Handoff::branch},
                                     {QLatin1StringView("base"), &Handoff::base},
                                     {QLatin1StringView("title"), &Handoff::title}}) {
        const QJsonValue text = record.value(key);
        if (!text.isString())
            return std::nullopt;
        handoff.*field = text.toString();
    }
    const auto issue = optionalText(record, QLatin1StringView("issue"));
    const auto remotePath = optionalText(record, QLatin1StringView("remotePath"));
    if (!issue || !remotePath)
        return std::nullopt;
    handoff.issue = *issue;
    handoff.remotePath = *remotePath;
    // The number is optional, so missing and null both leave it unset. JSON has a single number
    // type: 12 and 12.0 both pass the check and are stored as 12.
    const QJsonValue number = record.value(QLatin1StringView("pullRequest"));
    if (!number.isUndefined() && !number.isNull()) {
        // Whole numbers only: 12.5 is no request number.
        if (!number.isDouble() || number.toDouble() != std::trunc(number.toDouble()))
            return std::nullopt;
        handoff.pullRequest = number.toInteger();
    }
    return handoff;
}

} // namespace

HandoffStore& HandoffStore::of(Defaults& defaults)
{
    // The settings object owns the store as a direct child, so looking for that child finds the
    // one made earlier. The constructor must go on passing the settings as parent, or each call
    // would make another store.
    if (auto* store = defaults.findChild<HandoffStore*>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    return *new HandoffStore(defaults);
}

HandoffStore::HandoffStore(Defaults& defaults) : QObject(&defaults), m_defaults(defaults)
{
    // The first load fills the copy without a signal. With nothing stored, the empty bytes do not
    // parse as an object and decode to no records.
    m_handoffs = decode(m_defaults.dataValue(DefaultsKeys::codeHandoffs).value_or(QByteArray()));
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == DefaultsKeys::codeHandoffs)
            reload();
    });
}

bool HandoffStore::set(const QString& path, const Handoff& handoff)
{
    // Checked before anything is read or stored, so a refused branch leaves an earlier record for
    // the same path in place.
    if (!GitRefName::isValidBranch(handoff.branch))
        return false;
    // Starts from the stored value and not from m_handoffs, which may lag behind it until the
    // reload.
    AgentHandoff::Handoffs handoffs = decode(m_defaults.dataValue(DefaultsKeys::codeHandoffs).value_or(QByteArray()));
    handoffs.insert(path, handoff);
    store(std::move(handoffs));
    return true;
}

void HandoffStore::remove(const QString& path)
{
    AgentHandoff::Handoffs handoffs = decode(m_defaults.dataValue(DefaultsKeys::codeHandoffs).value_or(QByteArray()));
    // Removing a path that has no record stores nothing, so no change goes out for it.
    if (handoffs.remove(path) > 0)
        store(std::move(handoffs));
}

void HandoffStore::store(AgentHandoff::Handoffs handoffs)
{
    // The settings tell of the change, and `reload` takes it from there.
    m_defaults.setData(DefaultsKeys::codeHandoffs, encode(handoffs));
}

void HandoffStore::reload()
{
    AgentHandoff::Handoffs handoffs = decode(m_defaults.dataValue(DefaultsKeys::codeHandoffs).value_or(QByteArray()));
    // The records are compared, not the bytes, so a stored text that differs only in spacing or
    // key order sends no signal.
    if (handoffs == m_handoffs)
        return;
    // The copy is replaced before the signal, so a slot that calls handoffs() already reads the
    // new records.
    m_handoffs = std::move(handoffs);
    Q_EMIT changed();
}

AgentHandoff::Handoffs HandoffStore::decode(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return {};
    AgentHandoff::Handoffs handoffs;
    const QJsonObject records = document.object();
    for (auto it = records.begin(); it != records.end(); ++it) {
        // One record of the wrong shape loses only itself: the others still
        // name worktrees that agents work in.
        const std::optional<Handoff> handoff = decodeRecord(it.value());
        if (!handoff) {
            qCWarning(lcCode) << "a hand-off record of the wrong shape is left out";
            continue;
        }
        if (!GitRefName::isValidBranch(handoff->branch)) {
            qCWarning(lcCode) << "a hand-off record whose branch git would refuse is left out";
            continue;
        }
        handoffs.insert(it.key(), *handoff);
    }
    return handoffs;
}

QByteArray HandoffStore::encode(const AgentHandoff::Handoffs& handoffs)
{
    QJsonObject records;
    for (auto it = handoffs.cbegin(); it != handoffs.cend(); ++it) {
        const Handoff& handoff = it.value();
        QJsonObject record{{QStringLiteral("branch"), handoff.branch},
                           {QStringLiteral("base"), handoff.base},
                           {QStringLiteral("title"), handoff.title}};
        // Unset optional fields are left out instead of written as null; decoding reads a missing
        // field as unset, so a record comes back equal.
        if (handoff.issue)
            record.insert(QStringLiteral("issue"), *handoff.issue);
        if (handoff.remotePath)
            record.insert(QStringLiteral("remotePath"), *handoff.remotePath);
        if (handoff.pullRequest)
            record.insert(QStringLiteral("pullRequest"), *handoff.pullRequest);
        records.insert(it.key(), record);
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

#include "moc_handoff_store.cpp"
