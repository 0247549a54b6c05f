#include "model/default_categories.h"

#include "model/category.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "platform/store/model_context.h"

#include <QHash>

#include <algorithm>

namespace SeedData {
namespace {

bool holdsProjects(const Category* category)
{
    const QList<Project*> projects = category->projects();
    return std::ranges::any_of(projects, [](const Project* project) { return !project->isDeleted(); });
}

const QUuid& idSpace()
{
    static const QUuid space(QStringLiteral("{3b0d2f5e-8c41-4a7e-9d26-5f1e0c7a4b93}"));
    return space;
}

} // namespace

QUuid defaultCategoryID(const QUuid& account, const QString& name)
{
    return QUuid::createUuidV5(idSpace(), account.toString(QUuid::WithoutBraces) + QLatin1Char('/') + name);
}

const QHash<QUuid, QString>& sharedDefaultIDs()
{
    static const QHash<QUuid, QString> shared = [] {
        QHash<QUuid, QString> ids;
        for (const CategorySpec& spec : categories())
            ids.insert(QUuid::createUuidV5(idSpace(), spec.name), spec.name);
        return ids;
    }();
    return shared;
}

QDateTime defaultCategoryTime()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

bool isUntouchedDefault(const Category& category)
{
    const auto spec = std::ranges::find(categories(), category.name(), &CategorySpec::name);
    return spec != categories().end() && spec->hueIndex == category.hueIndex()
           && category.updatedAt() == defaultCategoryTime();
}

QList<Category*> redundantDefaultCopies(const ModelContext& context, const QUuid& account)
{
    QHash<QPair<QString, int>, QList<Category*>> copies;
    for (const CategorySpec& spec : categories())
        copies.insert({spec.name, spec.hueIndex}, {});
    for (Category* category : context.fetch<Category>().value_or(QList<Category*>{}))
        if (auto group = copies.find({category->name(), category->hueIndex()}); group != copies.end())
            group->append(category);

    QList<Category*> redundant;
    for (auto group = copies.cbegin(); group != copies.cend(); ++group) {
        const QList<Category*>& members = group.value();
        if (members.size() < 2)
            continue;
        const bool anyHolds = std::ranges::any_of(members, holdsProjects);
        const QUuid ownID = defaultCategoryID(account, group.key().first);
        const auto keeper = std::ranges::min_element(members, {}, [&ownID](const Category* category) {
            return std::pair(category->id() != ownID, category->id().toString());
        });
        for (Category* member : members)
            if (anyHolds ? !holdsProjects(member) : member != *keeper)
                redundant.append(member);
    }
    return redundant;
}

} // namespace SeedData
