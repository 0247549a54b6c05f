/*
 * Reads the stored handoff records from JSON into typed values. Loading takes the settings bytes,
 * requires a JSON object at the top, and decodes its members one by one, with the member's key
 * becoming the map's key. Decoding checks each field's type and gives up on the first mismatch,
 * which in turn empties the whole result.
 */
#include "tasks/week_handoffs.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace AgentHandoff {

namespace {

// A text field that may be missing or null; nothing at all when it holds
// something else.
std::optional<std::optional<QString>> optionalText(const QJsonObject& record, QLatin1StringView key)
{
    // Two levels of optional keep two cases apart: the outer one is empty for a wrong type, such
    // as a number, while an empty inner one means the field is validly absent.
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional(value.toString());
}

std::optional<Handoff> decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject record = value.toObject();
    Handoff handoff;
    // These three are required: a missing key reads as undefined, which is not a string, so the
    // record fails. An empty string passes.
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
    // Tests the outer level only, so a record without an issue or remote path is still accepted.
    if (!issue || !remotePath)
        return std::nullopt;
    handoff.issue = *issue;
    handoff.remotePath = *remotePath;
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

Handoffs loadHandoffs(const Defaults& defaults)
{
    const std::optional<QByteArray> data = defaults.dataValue(DefaultsKeys::codeHandoffs);
    if (!data)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    // Bytes that are not valid JSON give a null document, which is no object either, so they end
    // here as well.
    if (!document.isObject())
        return {};
    Handoffs handoffs;
    const QJsonObject records = document.object();
    for (auto it = records.begin(); it != records.end(); ++it) {
        const std::optional<Handoff> handoff = decode(it.value());
        // Returns a new empty map, not the records gathered so far, so callers never see part of
        // the stored set.
        if (!handoff)
            return {};
        handoffs.insert(it.key(), *handoff);
    }
    return handoffs;
}

} // namespace AgentHandoff
