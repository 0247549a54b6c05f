/*
 * Supplies the default `loginReaching` for a forge with one login, and two text helpers for branch
 * names and change descriptions.
 */
#include "forge/forge.h"

#include "model/branch_slug.h"

#include <QStringList>

void Forge::loginReaching(const RepoSlug&, const QObject* context, Done<std::optional<QString>> done) const
{
    login(context, std::move(done));
}

QString Forge::branchPathSlug(const QString& name)
{
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        // Tested after slugging, since a part with characters in it can still slug to nothing and
        // would leave "a//b".
        const QString slug = branchSlug(part);
        if (!slug.isEmpty())
            parts.append(slug);
    }
    return parts.join(u'/');
}

QString Forge::changeBody(const QString& description, const std::optional<QString>& issue)
{
    if (!issue || issue->isEmpty())
        return description;
    const QString closing = QStringLiteral("Closes ") + *issue;
    if (description.contains(closing))
        return description;
    // With issue "#7", a description of blanks becomes just "Closes #7".
    const QString trimmed = description.trimmed();
    return trimmed.isEmpty() ? closing : trimmed + QStringLiteral("\n\n") + closing;
}
