#pragma once

#include "screenkit/address_opener.h"
#include "stackview/account_environment.h"
#include "stackview/expanded_project_lists.h"
#include "stackview/project_list_writes.h"
#include "stackview/rebuilt_column.h"
#include "ui/modal_shell.h"

#include <QUuid>

#include <optional>

class ModelContext;
class Project;
class QVBoxLayout;

// The full view of one account project, over the projects tab: the facts of
// its repository, what is ready to upgrade (with the hand-off of the whole
// upgrade to a coding agent when the project is on the bench), its packages,
// each opening to its command and release notes, and the platforms on it.
// Packages and platforms are put on the project and taken off through the
// account; the view never edits the stack caches and follows them as the
// stack is read again.
class ExpandedProject : public ModalShell {
    Q_OBJECT
public:
    struct Opening {
        QString title;
        // The project's name in the account's inventory.
        QString projectName;
        ExpandedProjectLists::RepoFacts facts;
        // The package whose row opens, and is scrolled to, when the view shows.
        std::optional<QUuid> initiallyOpen;
    };

    ExpandedProject(AccountEnvironment environment, ModelContext& context, AddressOpener::Launch openLink,
                    Opening opening, std::function<void()> onDismiss, QWidget* parent = nullptr);

    const ExpandedProjectLists& lists() const { return m_lists; }
    ProjectListWrites& writes() { return m_writes; }
    const std::optional<QUuid>& opened() const { return m_opened; }
    // The failure of the last change, or of the last hand-off.
    std::optional<QString> failure() const;

    using Table = ProjectListWrites::Table;

    // What the rows and buttons do, for the keyboard and the tests alike:
    // opening a package's row, and for packages and platforms alike, opening
    // the add row, choosing in it, adding, and the two presses of a remove.
    void togglePackage(const QUuid& id);
    void toggleAdding(Table table);
    void choose(Table table, const QUuid& id);
    void addChosen(Table table);
    void removeTapped(Table table, const QUuid& id);
    // Files the project's batch-upgrade task from what is ready now, saves it,
    // closes the view and hands the task to an agent. A task that could not be
    // filed or saved is never handed over: the view stays and says why.
    void handBatchToAgent(Project& project);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void scrollToOpened();
    QWidget* sectionHeader(const QString& title, std::optional<qsizetype> count, QWidget* parent) const;
    QWidget* factsLine(QWidget* parent) const;
    QWidget* commandBlock(const QString& command, QWidget* parent) const;
    void addUpgradeGroups(QVBoxLayout* column, QWidget* parent);
    QWidget* readyRow(const CardPackage& card, QWidget* parent) const;
    QWidget* handOffRow(Project& project, QWidget* parent);
    QWidget* packagesSection(QWidget* parent);
    QWidget* packageRow(const CardPackage& card, QWidget* parent);
    QWidget* packageDetails(const CardPackage& card, QWidget* parent) const;
    QWidget* servicesSection(QWidget* parent);
    QWidget* serviceRow(const ServiceSnapshot& service, QWidget* parent);
    // The "+ add" toggle and, while open, the picker and "Add" of a block.
    void addControls(Table table, QVBoxLayout* column, QWidget* block);

    // The state of one block's add row and pending removal.
    struct Adding {
        bool open = false;
        std::optional<QUuid> chosen;
        std::optional<QUuid> confirming;
    };
    Adding& adding(Table table) { return table == Table::packages ? m_addingPackage : m_addingService; }
    const QList<ExpandedProjectLists::Choice>& addable(Table table) const;

    AccountEnvironment m_environment;
    ModelContext& m_context;
    AddressOpener::Launch m_openLink;
    Opening m_opening;
    std::function<void()> m_onDismiss;
    ProjectListWrites m_writes;
    ExpandedProjectLists m_lists;
    RebuiltColumn m_column;
    bool m_scrolled = false;

    std::optional<QUuid> m_opened;
    Adding m_addingPackage;
    Adding m_addingService;
    std::optional<QString> m_handOffFailure;
};
