#pragma once

#include "model/category_hue.h"
#include "model/synced_entity.h"

class Project;

// A category of projects: a name, a colour from the fixed hue table, a place in
// the list, and whether its projects are tied to code repositories.
class Category : public SyncedEntity<Category> {
public:
    static constexpr auto tableName = "categories";
    static const EntityDescription& entityDescription();

    // Whether the category's projects have a GitHub repository.
    enum class GitHubLinks { no, yes };
    Category(QString name, int hueIndex, int sortIndex, GitHubLinks links);
    explicit Category(LoadingTag tag) : SyncedEntity(tag) {}

    QString name() const { return m_name; }
    void setName(QString v) { assign(m_name, std::move(v)); }
    int hueIndex() const { return m_hueIndex; }
    void setHueIndex(int v) { assign(m_hueIndex, v); }
    int sortIndex() const { return m_sortIndex; }
    void setSortIndex(int v) { assign(m_sortIndex, v); }
    bool linksToGitHub() const { return m_linksToGitHub; }
    void setLinksToGitHub(bool v) { assign(m_linksToGitHub, v); }

    QList<Project*> projects() const { return loaded(m_projects); }
    void setProjects(QList<Project*> projects);

    // The entry of the hue table at `hueIndex`, clamped into the table.
    const CategoryHue& hue() const;

private:
    friend class Project;
    QString m_name;
    int m_hueIndex = 0;
    int m_sortIndex = 0;
    bool m_linksToGitHub = false;
    QList<Project*> m_projects;
};
