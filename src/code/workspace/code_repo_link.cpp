/*
 * Converts linked repositories to and from their stored JSON. Reading checks each element on its
 * own, so one damaged entry costs only itself, and then sorts the rest by name.
 */
#include "code/workspace/code_repo_link.h"

#include "code/workspace/code_log.h"
#include "platform/name_order.h"
#include "platform/uuid_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// All four fields must be present as strings, and the id and bookmark must also parse; otherwise
// there is no link.
std::optional<CodeRepoLink> linkFrom(const QJsonValue& value)
{
    // For a value that is no object this gives an empty one, so the lookups can run before the
    // check below.
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue bookmark = object.value(QStringLiteral("bookmark"));
    if (!value.isObject() || !id.isString() || !name.isString() || !path.isString() || !bookmark.isString())
        return std::nullopt;
    const std::optional<QUuid> uuid = parseUuid(id.toString());
    // Without the abort flag, invalid characters would be skipped and a damaged bookmark would
    // decode to other bytes.
    const auto bytes =
        QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!uuid || !bytes)
        return std::nullopt;
    return CodeRepoLink{*uuid, name.toString(), path.toString(), *bytes};
}

} // namespace

QByteArray CodeRepoLink::encodeList(const QList<CodeRepoLink>& links)
{
    QJsonArray array;
    for (const CodeRepoLink& link : links)
        array.append(QJsonObject{{QStringLiteral("id"), uuidText(link.id)},
                                 {QStringLiteral("name"), link.name},
                                 {QStringLiteral("path"), link.path},
                                 {QStringLiteral("bookmark"), QString::fromLatin1(link.bookmark.toBase64())}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<CodeRepoLink> CodeRepoLink::decodeList(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isArray()) {
        // Empty data means that nothing was stored, which is no fault to log.
        if (!data.isEmpty())
            qCWarning(lcCode) << "the linked repositories cannot be read; none are shown";
        return {};
    }
    QList<CodeRepoLink> links;
    const QJsonArray array = document.array();
    for (qsizetype index = 0; index < array.size(); ++index) {
        if (std::optional<CodeRepoLink> link = linkFrom(array.at(index)))
            links.append(std::move(*link));
        else
            qCWarning(lcCode) << "linked repository" << index + 1 << "of" << array.size()
                              << "cannot be read and is left out";
    }
    // Links with equal names keep their stored order, so searches that take the first match give a
    // steady answer.
    const NameOrder order;
    std::stable_sort(links.begin(), links.end(),
                     [&](const CodeRepoLink& a, const CodeRepoLink& b) { return order(a.name, b.name); });
    return links;
}
