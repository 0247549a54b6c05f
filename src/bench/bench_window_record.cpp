/*
 * Turns a window value into a JSON record and back. encode leaves out whatever is unset, and
 * decode reports the first thing it finds wrong instead of filling in a default. decode checks the
 * id itself and hands the seed to decodeSeed, whose error it passes on unchanged.
 */
#include "bench/bench_window_record.h"

#include "platform/uuid_text.h"

namespace BenchWindowRecord {
namespace {

// The reason completes the sentence: "it has no id" gives "The window value cannot be read: it has
// no id."
std::unexpected<BenchError> unreadable(const QString& why)
{
    return std::unexpected(BenchError(QStringLiteral("The window value cannot be read: %1.").arg(why)));
}

std::expected<BenchWindow::Seed, BenchError> decodeSeed(const QJsonObject& record)
{
    BenchWindow::Seed seed;
    const std::optional<BenchSection> section = fromRawText<BenchSection>(record.value(u"section").toString());
    // toString() also returns text for a number or null, so isString() is what rejects those.
    if (!record.value(u"section").isString() || !section)
        return unreadable(QStringLiteral("its seed names no section"));
    seed.section = *section;
    // A missing key leaves the project unset, but a key holding null fails, since null is not a
    // string.
    if (record.contains(u"project")) {
        const std::optional<QUuid> project = parseUuid(record.value(u"project").toString());
        if (!record.value(u"project").isString() || !project)
            return unreadable(QStringLiteral("its seed's project is no id"));
        seed.project = project;
    }
    if (record.contains(u"codeRemotePath")) {
        if (!record.value(u"codeRemotePath").isString())
            return unreadable(QStringLiteral("its seed's repository is not text"));
        seed.codeRemotePath = record.value(u"codeRemotePath").toString();
    }
    return seed;
}

} // namespace

QJsonObject encode(const BenchWindow& window)
{
    QJsonObject record{{QStringLiteral("id"), uuidText(window.id)}};
    // Unset parts are left out and not written as null, because decode takes a present null for an
    // error.
    if (window.seed) {
        QJsonObject seed{{QStringLiteral("section"), rawText(window.seed->section)}};
        if (window.seed->project)
            seed.insert(QStringLiteral("project"), uuidText(*window.seed->project));
        if (window.seed->codeRemotePath)
            seed.insert(QStringLiteral("codeRemotePath"), *window.seed->codeRemotePath);
        record.insert(QStringLiteral("seed"), seed);
    }
    return record;
}

std::expected<BenchWindow, BenchError> decode(const QJsonObject& record)
{
    const std::optional<QUuid> id = parseUuid(record.value(u"id").toString());
    if (!record.value(u"id").isString() || !id)
        return unreadable(QStringLiteral("it has no id"));
    BenchWindow window{.id = *id, .seed = std::nullopt};
    if (record.contains(u"seed")) {
        if (!record.value(u"seed").isObject())
            return unreadable(QStringLiteral("its seed is not a record"));
        auto seed = decodeSeed(record.value(u"seed").toObject());
        if (!seed)
            return std::unexpected(seed.error());
        window.seed = *seed;
    }
    return window;
}

} // namespace BenchWindowRecord
