#pragma once

#include "model/category_hue.h"
#include "model/project_rollup.h"
#include "model/stage.h"
#include "ui/kit_button.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

class AppState;
class Project;
struct ProjectFigures;
struct ProjectTaskLeads;

// One project of the project list: stage, name, category, next action or
// status, and how long ago it was touched, in the list's columns. A click
// closes the window's modals and opens the project's page; a right click asks
// for the project's menu. A row that the
// bench search does not match is drawn faint; it never goes away.
class ProjectRow : public KitButton {
    Q_OBJECT
public:
    ProjectRow(AppState& state, Project& project, QWidget* parent = nullptr);

    QUuid projectID() const { return m_id; }
    // What the row shows, read from the project, its figures and its leading tasks now.
    void refresh(const QHash<QString, ProjectRollup>& rollups, const ProjectFigures& figures,
                 const ProjectTaskLeads& leads, const QDateTime& now);

    QString stageText() const { return m_stage; }
    QString nameText() const { return m_name; }
    QString categoryText() const { return m_category; }
    QString nextText() const { return m_next; }
    QString touchedText() const { return m_touched; }
    bool isDimmed() const { return m_dimmed; }
    QColor nextColour() const;
    QColor touchedColour() const;

    void open();

    QSize sizeHint() const override;

Q_SIGNALS:
    void menuRequested(QPoint global);

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class NextTone { finished, action, status };

    AppState& m_state;
    Project& m_project;
    QUuid m_id;
    Stage m_stageValue = Stage::idea;
    bool m_finished = false;
    std::optional<CategoryHue> m_hue;
    QString m_stage;
    QString m_name;
    QString m_category;
    QString m_next;
    NextTone m_nextTone = NextTone::status;
    QString m_touched;
    QString m_touchedHelp;
    bool m_leftTooLong = false;
    bool m_dimmed = false;
};
