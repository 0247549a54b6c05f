#include "forge/repo_slug.h"

#include <QList>

std::optional<RepoSlug> RepoSlug::parse(QStringView text)
{
    const QList<QStringView> pieces = text.split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    return RepoSlug{pieces[0].toString(), pieces[1].toString()};
}
