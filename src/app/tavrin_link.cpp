#include "app/tavrin_link.h"

#include "git/git_ref_name.h"
#include "platform/uuid_text.h"

#include <QStringList>
#include <QUrlQuery>

namespace {

const QString branchItem = QStringLiteral("branch");

// One part of a repository's path on its forge. It may later name a folder, so
// nothing that walks a path or hides in a terminal gets through.
bool isRepositoryPart(const QString& part)
{
    if (part.isEmpty() || part == u"." || part == u"..")
        return false;
    for (const QChar c : part) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.isSpace())
            return false;
    }
    return true;
}

} // namespace

std::expected<TavrinLink, QString> TavrinLink::parse(const QUrl& url)
{
    if (!url.isValid())
        return std::unexpected(QStringLiteral("it is not a well-formed address"));
    if (url.scheme() != QLatin1StringView(scheme))
        return std::unexpected(QStringLiteral("its scheme is not \"tavrin\""));
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::unexpected(QStringLiteral("it names nothing after \"tavrin://\""));

    // Split before decoding, so an encoded "/" stays inside its segment.
    QStringList segments;
    for (const QString& encoded : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(encoded.toUtf8()));

    if (host == u"project" || host == u"task") {
        if (segments.isEmpty())
            return std::unexpected(QStringLiteral("it names no %1").arg(host));
        const std::optional<QUuid> id = parseUuid(segments.first());
        if (!id)
            return std::unexpected(QStringLiteral("\"%1\" is not a %2 id").arg(segments.first(), host));
        return host == u"project" ? project(*id) : task(*id);
    }
    if (host == u"code") {
        if (segments.size() != 2)
            return std::unexpected(QStringLiteral("a code link names a repository as owner/name, and it has %1 parts")
                                       .arg(segments.size()));
        if (!isRepositoryPart(segments[0]) || !isRepositoryPart(segments[1]))
            return std::unexpected(
                QStringLiteral("\"%1/%2\" is not a repository's path").arg(segments[0], segments[1]));
        std::optional<QString> branch;
        const QUrlQuery query(url);
        if (query.hasQueryItem(branchItem)) {
            const QString value = query.queryItemValue(branchItem, QUrl::FullyDecoded);
            if (!value.isEmpty()) {
                if (!GitRefName::isValidBranch(value))
                    return std::unexpected(
                        QStringLiteral("the branch \"%1\" %2").arg(value, GitRefName::invalidBranchReason()));
                branch = value;
            }
        }
        return code(segments[0] + u'/' + segments[1], branch);
    }
    return std::unexpected(QStringLiteral("\"%1\" is nothing a link can name").arg(host));
}

QUrl TavrinLink::url() const
{
    switch (m_kind) {
    case Kind::project:
        return QUrl(QStringLiteral("tavrin://project/") + uuidText(m_id));
    case Kind::task:
        return QUrl(QStringLiteral("tavrin://task/") + uuidText(m_id));
    case Kind::code: {
        QUrl url;
        url.setScheme(QLatin1StringView(scheme));
        url.setHost(QStringLiteral("code"));
        url.setPath(u'/' + m_remotePath);
        if (m_branch) {
            QUrlQuery query;
            query.addQueryItem(branchItem, QString::fromUtf8(QUrl::toPercentEncoding(*m_branch)));
            url.setQuery(query);
        }
        return url;
    }
    }
    return {};
}
