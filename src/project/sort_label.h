#pragma once

#include "app/project_sort.h"
#include "ui/kit_button.h"

// A sortable heading of the project list: its title, then the sort arrow, which
// keeps its room on every heading but shows only on the heading in force.
class SortLabel : public KitButton {
    Q_OBJECT
public:
    SortLabel(QString title, ProjectSort field, QWidget* parent = nullptr);

    ProjectSort field() const { return m_field; }
    // The sort in force, as the app-wide settings hold it.
    void setSort(ProjectSort active, bool ascending);
    bool isActive() const { return m_field == m_active; }
    QString arrow() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    ProjectSort m_field;
    ProjectSort m_active = ProjectSort::stage;
    bool m_ascending = true;
};
