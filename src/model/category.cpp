#include "model/category.h"

#include "model/project.h"

Category::Category(QString name, int hueIndex, int sortIndex, GitHubLinks links)
    : m_name(std::move(name)), m_hueIndex(hueIndex), m_sortIndex(sortIndex), m_linksToGitHub(links == GitHubLinks::yes)
{}

void Category::setProjects(QList<Project*> projects)
{
    relateMany(*this, &Category::m_projects, &Project::m_category, std::move(projects));
}

const CategoryHue& Category::hue() const
{
    return categoryHue(m_hueIndex);
}

const EntityDescription& Category::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("Category"), [] { return ModelObject::make<Category>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), attribute("name", &Category::m_name),
         attribute("hueIndex", &Category::m_hueIndex), attribute("sortIndex", &Category::m_sortIndex),
         attribute("linksToGitHub", &Category::m_linksToGitHub)},
        {}, {toMany("projects", &Category::m_projects, "Project", "category", DeleteRule::nullify)});
    return description;
}
