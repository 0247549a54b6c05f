#include "forge/forge.h"

#include "model/branch_slug.h"

#include <QStringList>

void Forge::reaching(const RepoSlug&, const QObject*, Reached then) const
{
    then(*this);
}

void Forge::loginReaching(const RepoSlug& slug, const QObject* context, Done<std::optional<QString>> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.login(context, done); });
}

void Forge::changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                         Done<QList<ChangedFile>> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.changedFiles(slug, number, context, done); });
}

void Forge::branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.branches(slug, context, done); });
}

void Forge::closedChanges(const RepoSlug& slug, int limit, const QObject* context, Done<QList<ClosedChange>> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.closedChanges(slug, limit, context, done); });
}

void Forge::createBranch(const RepoSlug& slug, const QString& repositoryID, const QString& name, const QString& oid,
                         const QString& base, const QObject* context, Done<void> done) const
{
    reaching(slug, context,
             [=](const Forge& forge) { forge.createBranch(slug, repositoryID, name, oid, base, context, done); });
}

void Forge::openChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                       const QString& title, const QString& body, const QObject* context, Done<OpenedChange> done) const
{
    reaching(slug, context,
             [=](const Forge& forge) { forge.openChange(slug, repositoryID, head, base, title, body, context, done); });
}

void Forge::merge(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& expectedHeadOid,
                  MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
                  Done<QString> done) const
{
    reaching(slug, context, [=](const Forge& forge) {
        forge.merge(slug, number, nodeID, expectedHeadOid, method, message, context, done);
    });
}

void Forge::pipeline(const RepoSlug& slug, const QString& oid, const QObject* context, Done<CommitPipeline> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.pipeline(slug, oid, context, done); });
}

void Forge::openDraftChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                            const QString& title, const QString& body, const QObject* context,
                            Done<OpenedChange> done) const
{
    reaching(slug, context, [=](const Forge& forge) {
        forge.openDraftChange(slug, repositoryID, head, base, title, body, context, done);
    });
}

void Forge::markReady(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& title,
                      const QObject* context, Done<void> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.markReady(slug, number, nodeID, title, context, done); });
}

void Forge::updateDescription(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& body,
                              const QObject* context, Done<void> done) const
{
    reaching(slug, context,
             [=](const Forge& forge) { forge.updateDescription(slug, number, nodeID, body, context, done); });
}

void Forge::retarget(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& base,
                     const QObject* context, Done<void> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.retarget(slug, number, nodeID, base, context, done); });
}

QString Forge::branchPathSlug(const QString& name)
{
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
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
    const QString trimmed = description.trimmed();
    return trimmed.isEmpty() ? closing : trimmed + QStringLiteral("\n\n") + closing;
}
