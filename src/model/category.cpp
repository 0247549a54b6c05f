#include "model/category.h"

#include "model/project.h"

Category::Category(QString name, int hueIndex, int sortIndex, GitHubLinks links)
    : name_(std::move(name)), hueIndex_(hueIndex), sortIndex_(sortIndex), linksToGitHub_(links == GitHubLinks::yes)
{}

void Category::setProjects(QList<Project*> projects)
{
    relateMany(*this, &Category::projects_, &Project::category_, std::move(projects));
}

const CategoryHue& Category::hue() const
{
    return categoryHue(hueIndex_);
}

const EntityDescription& Category::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("Category"), [] { return ModelObject::make<Category>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), attribute("name", &Category::name_),
         attribute("hueIndex", &Category::hueIndex_), attribute("sortIndex", &Category::sortIndex_),
         attribute("linksToGitHub", &Category::linksToGitHub_)},
        {}, {toMany("projects", &Category::projects_, "Project", "category", DeleteRule::nullify)});
    return description;
}
