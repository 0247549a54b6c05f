#pragma once

#include "model/category_hue.h"
#include "model/syncable.h"

class Project;

// A category of projects: a name, a colour from the fixed hue table, a place in
// the list, and whether its projects are tied to code repositories.
class Category : public Syncable {
public:
    static constexpr auto tableName = "categories";
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    QString syncTableName() const override { return QString::fromLatin1(tableName); }

    // Whether the category's projects have a GitHub repository.
    enum class GitHubLinks { no, yes };
    Category(QString name, int hueIndex, int sortIndex, GitHubLinks links);
    explicit Category(LoadingTag tag) : Syncable(tag) {}

    QString name() const { return name_; }
    void setName(QString v) { assign(name_, std::move(v)); }
    int hueIndex() const { return hueIndex_; }
    void setHueIndex(int v) { assign(hueIndex_, v); }
    int sortIndex() const { return sortIndex_; }
    void setSortIndex(int v) { assign(sortIndex_, v); }
    bool linksToGitHub() const { return linksToGitHub_; }
    void setLinksToGitHub(bool v) { assign(linksToGitHub_, v); }

    QList<Project*> projects() const { return loaded(projects_); }
    void setProjects(QList<Project*> projects);

    // The entry of the hue table at `hueIndex`, clamped into the table.
    const CategoryHue& hue() const;

private:
    friend class Project;
    QString name_;
    int hueIndex_ = 0;
    int sortIndex_ = 0;
    bool linksToGitHub_ = false;
    QList<Project*> projects_;
};
