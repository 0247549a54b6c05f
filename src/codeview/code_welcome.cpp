/*
 * Builds the welcome's fixed column once, in the constructor, and leaves the changing parts to
 * refresh(). That method rewrites the problem line and makes the rows of found clones anew when
 * the problem, the discovered clones or the projects change. A click on a row hands the clone's
 * folder to the workspace's repositories, and the button asks them to let the user choose one.
 */
#include "codeview/code_welcome.h"

#include "code/workspace/code_workspace.h"
#include "codeview/discovered_row.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "ui/accent_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

StyledLabel* welcomeWrapping(const QString& text, const GSFont& font, QColor Palette::*colour)
{
    auto* label = new StyledLabel(text, font, StyledLabel::role(colour));
    label->setWrapping(0);
    return label;
}

} // namespace

// Several widgets and the rows' layout start without a parent; adding them to the column's layouts
// gives them one, and with it an owner.
CodeWelcome::CodeWelcome(CodeWorkspace& workspace, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace),
      m_problem(welcomeWrapping(QString(), GSFont::small, &Palette::ink3)), m_found(new QWidget),
      m_foundRows(new QVBoxLayout), m_add(new AccentButton(QStringLiteral("Add a Repository\u2026"), GSFont::button,
                                                          16, 10, 6))
{
    setObjectName(QStringLiteral("codeWelcome"));

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("welcomeColumn"));
    column->setMaximumWidth(columnWidth);
    auto* items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);
    items->addWidget(new StyledLabel(QStringLiteral("Read what was just written"), GSFont::heading,
                                     StyledLabel::role(&Palette::ink)));
    items->addWidget(welcomeWrapping(QStringLiteral("Add a repository and Tavrin shows every file changed since its last "
                                             "commit, the way git diff does \u2014 and lets you edit it in place, "
                                             "with Claude Code beside it. Worktrees an agent made inside it come "
                                             "with it."),
                              GSFont::prose, &Palette::ink2));
    m_problem->setObjectName(QStringLiteral("welcomeProblem"));
    items->addWidget(m_problem);

    auto* found = new QVBoxLayout(m_found);
    found->setContentsMargins(0, 6, 0, 0);
    found->setSpacing(2);
    auto* label =
        new StyledLabel(QStringLiteral("ON THIS COMPUTER"), GSFont::label, StyledLabel::role(&Palette::dim));
    label->setContentsMargins(0, 0, 0, 6);
    found->addWidget(label);
    m_foundRows->setContentsMargins(0, 0, 0, 0);
    m_foundRows->setSpacing(2);
    found->addLayout(m_foundRows);
    items->addWidget(m_found);

    auto* button = new QHBoxLayout;
    button->setContentsMargins(0, 6, 0, 0);
    button->addWidget(m_add);
    button->addStretch(1);
    m_add->setObjectName(QStringLiteral("addRepository"));
    items->addLayout(button);
    connect(m_add, &AccentButton::clicked, &m_workspace.repositories(), &RepositoryOpening::chooseRepository);

    auto* across = new QHBoxLayout;
    across->addStretch(1);
    // The stretch of 100 against 1 gives the column nearly all the width until it reaches its
    // maximum of 480, after which the side stretches centre it. In a view 1000 wide, 952 remain
    // inside the margins and about 236 goes to each side.
    across->addWidget(column, 100);
    across->addStretch(1);
    auto* down = new QVBoxLayout(this);
    down->setContentsMargins(24, 24, 24, 24);
    down->addStretch(1);
    down->addLayout(across);
    down->addStretch(1);

    connect(&m_workspace, &CodeWorkspace::problemChanged, this, &CodeWelcome::refresh);
    connect(&m_workspace.cloneDiscovery(), &CloneDiscovery::discoveredChanged, this, &CodeWelcome::refresh);
    // The signals tell only of later changes, so the present state is read once here. This also
    // hides the problem line and the list when they have nothing to show.
    refresh();
}

void CodeWelcome::setProjects(const QList<Project*>& projects)
{
    // The same pointers in the same order leave the rows alone, which spares rebuilding them.
    if (projects == m_projects)
        return;
    m_projects = projects;
    refresh();
}

const Project* CodeWelcome::project(const DiscoveredClone& clone, const QList<Project*>& projects)
{
    for (const Project* each : projects) {
        const RemoteSource* remote = each->remote();
        if (each->isDeleted() || !remote)
            continue;
        // Only the project's side is lowered, so the clone's remotePath has to be in lower case
        // already: "Owner/Repo" matches "owner/repo". Deleted projects and those without a remote
        // are passed over, and no match gives null.
        if ((remote->owner() + u'/' + remote->repo()).toLower() == clone.remotePath)
            return each;
    }
    return nullptr;
}

void CodeWelcome::refresh()
{
    const std::optional<QString>& problem = m_workspace.problem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());

    // A row may be the one whose click got here, so rows go once it is over.
    for (DiscoveredRow* row : std::exchange(m_rows, {})) {
        m_foundRows->removeWidget(row);
        // The row lives on until the event loop deletes it, so it is hidden now or it would show
        // beside its successor.
        row->hide();
        row->deleteLater();
    }
    const QList<DiscoveredClone>& clones = m_workspace.cloneDiscovery().discovered();
    for (const DiscoveredClone& clone : clones) {
        auto* row = new DiscoveredRow(clone, project(clone, m_projects));
        // The click comes long after this loop, when the list that clone refers to may have
        // changed, so the handler keeps its own copy of the path.
        const QString folder = clone.folder;
        connect(row, &DiscoveredRow::clicked, this,
                [this, folder] { m_workspace.repositories().addRepository(folder); });
        m_foundRows->addWidget(row);
        m_rows.append(row);
    }
    // The heading sits inside m_found too, so it goes with the last clone.
    m_found->setVisible(!clones.isEmpty());
}

#include "moc_code_welcome.cpp"
