#include "app/app_state.h"

#include "app/app_wide.h"
#include "app/drag_watch.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/uuid_text.h"

#include <QGuiApplication>

namespace {

// The text a remembered field is written as; none removes the key.
template <RawTextEnum E> std::optional<QString> storedForm(E value)
{
    return rawText(value);
}

std::optional<QString> storedForm(const std::optional<QUuid>& id)
{
    return id ? std::optional(uuidText(*id)) : std::nullopt;
}

template <RawTextEnum E> std::optional<E> recalledCase(const std::optional<QString>& text)
{
    return text ? fromRawText<E>(*text) : std::nullopt;
}

std::optional<QUuid> recalledId(const std::optional<QString>& text)
{
    return text ? parseUuid(*text) : std::nullopt;
}

} // namespace

AppState::AppState(AppWide& wide, std::optional<WindowMemory> memory, std::optional<BenchWindow::Seed> seed,
                   QObject* parent)
    : QObject(parent),
      m_wide(wide),
      m_defaults(wide.defaults()),
      m_memory(std::move(memory)),
      m_weekAnchor(QDateTime::currentDateTimeUtc()),
      m_anyButtonPressed([] { return QGuiApplication::mouseButtons() != Qt::NoButton; })
{
    for (Signal part : {&AppState::benchSectionChanged, &AppState::benchViewChanged, &AppState::tavrinTabChanged,
                        &AppState::openProjectIDChanged, &AppState::changesProjectIDChanged,
                        &AppState::gateProjectIDChanged, &AppState::gatePullRequestNodeIDChanged,
                        &AppState::gateClosedChangeChanged})
        connect(this, part, this, &AppState::locationChanged);
    restoreFromMemory(seed);
}

AppState::~AppState() = default;

void AppState::restoreFromMemory(const std::optional<BenchWindow::Seed>& seed)
{
    m_recallsRecord = m_memory && m_memory->read().has_value();

    // View, tab and board category are taken as they are, without writing back.
    m_benchView = recalledCase<BenchView>(recall(DefaultsKeys::benchView))
                      .value_or(m_defaults.boolValue(DefaultsKeys::isListView).value_or(DefaultsKeys::isListViewAbsent)
                                    ? BenchView::list
                                    : BenchView::board);
    m_tavrinTab = recalledCase<TavrinTab>(recall(DefaultsKeys::tavrinTab)).value_or(TavrinTab::packages);
    m_boardCategoryID = recalledId(recall(DefaultsKeys::boardCategoryID));

    // The project ids go through their setters, so what was used is remembered
    // again (a malformed id is removed).
    if (seed) {
        m_benchSection = seed->section;
        setOpenProjectID(seed->project);
        setChangesProjectID(std::nullopt);
        setPlanningProjectID(std::nullopt);
    } else {
        m_benchSection = recalledCase<BenchSection>(recall(DefaultsKeys::benchSection)).value_or(BenchSection::planning);
        setOpenProjectID(recalledId(recall(DefaultsKeys::openProjectID)));
        setChangesProjectID(recalledId(recall(DefaultsKeys::changesProjectID)));
        setPlanningProjectID(recalledId(recall(DefaultsKeys::planningProjectID)));
    }
    rememberAll();
}

std::optional<QString> AppState::recall(QStringView key) const
{
    if (!m_recallsRecord)
        return m_defaults.stringValue(key);
    const std::optional<QJsonObject> record = m_memory ? m_memory->read() : std::nullopt;
    const QJsonValue value = record ? record->value(key) : QJsonValue();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void AppState::remember(const std::optional<QString>& value, QStringView key)
{
    if (value)
        m_defaults.setString(key, *value);
    else
        m_defaults.remove(key);
    if (m_memory)
        m_memory->store({{key.toString(), value ? std::optional<QJsonValue>(*value) : std::nullopt}});
}

void AppState::rememberAll()
{
    if (!m_memory)
        return;
    QList<WindowMemory::Change> changes;
    const auto add = [&changes](QStringView key, const std::optional<QString>& value) {
        changes.append({key.toString(), value ? std::optional<QJsonValue>(*value) : std::nullopt});
    };
    add(DefaultsKeys::benchView, storedForm(m_benchView));
    add(DefaultsKeys::boardCategoryID, storedForm(m_boardCategoryID));
    add(DefaultsKeys::benchSection, storedForm(m_benchSection));
    add(DefaultsKeys::tavrinTab, storedForm(m_tavrinTab));
    add(DefaultsKeys::openProjectID, storedForm(m_openProjectID));
    add(DefaultsKeys::changesProjectID, storedForm(m_changesProjectID));
    add(DefaultsKeys::planningProjectID, storedForm(m_planningProjectID));
    m_memory->store(changes);
}

template <class T> void AppState::set(T& field, T value, Signal changed)
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

template <class T> void AppState::setRemembered(T& field, T value, Signal changed, QStringView key)
{
    const bool differs = !(field == value);
    field = std::move(value);
    remember(storedForm(field), key);
    if (differs)
        Q_EMIT(this->*changed)();
}

void AppState::setBenchView(BenchView view)
{
    setRemembered(m_benchView, view, &AppState::benchViewChanged, DefaultsKeys::benchView);
}

void AppState::setBoardCategoryID(std::optional<QUuid> id)
{
    setRemembered(m_boardCategoryID, id, &AppState::boardCategoryIDChanged, DefaultsKeys::boardCategoryID);
}

void AppState::setBenchSection(BenchSection section)
{
    setRemembered(m_benchSection, section, &AppState::benchSectionChanged, DefaultsKeys::benchSection);
}

void AppState::setTavrinTab(TavrinTab tab)
{
    setRemembered(m_tavrinTab, tab, &AppState::tavrinTabChanged, DefaultsKeys::tavrinTab);
}

void AppState::setOpenProjectID(std::optional<QUuid> id)
{
    setRemembered(m_openProjectID, id, &AppState::openProjectIDChanged, DefaultsKeys::openProjectID);
}

void AppState::setPlanningProjectID(std::optional<QUuid> id)
{
    setRemembered(m_planningProjectID, id, &AppState::planningProjectIDChanged, DefaultsKeys::planningProjectID);
}

void AppState::setChangesProjectID(std::optional<QUuid> id)
{
    setRemembered(m_changesProjectID, id, &AppState::changesProjectIDChanged, DefaultsKeys::changesProjectID);
}

void AppState::setProjectFocus(std::optional<ProjectFocus> focus)
{
    set(m_projectFocus, std::move(focus), &AppState::projectFocusChanged);
}

void AppState::setProjectCardRequest(std::optional<QString> name)
{
    set(m_projectCardRequest, std::move(name), &AppState::projectCardRequestChanged);
}

void AppState::setWeekAnchor(QDateTime anchor)
{
    set(m_weekAnchor, std::move(anchor), &AppState::weekAnchorChanged);
}

void AppState::setHistory(QList<Location> history)
{
    set(m_history, std::move(history), &AppState::historyChanged);
}

std::optional<AppState::Location> AppState::popHistory()
{
    if (m_history.isEmpty())
        return std::nullopt;
    Location newest = m_history.takeLast();
    Q_EMIT historyChanged();
    return newest;
}

void AppState::setIsRestoring(bool restoring)
{
    set(m_isRestoring, restoring, &AppState::isRestoringChanged);
}

void AppState::setDraggingProjectID(std::optional<QUuid> id)
{
    set(m_draggingProjectID, id, &AppState::draggingProjectIDChanged);
}

void AppState::setOverStage(std::optional<Stage> stage)
{
    set(m_overStage, stage, &AppState::overStageChanged);
}

void AppState::setDraggingTaskID(std::optional<QUuid> id)
{
    set(m_draggingTaskID, id, &AppState::draggingTaskIDChanged);
}

void AppState::setOverTaskColumn(std::optional<TaskColumn> column)
{
    set(m_overTaskColumn, column, &AppState::overTaskColumnChanged);
}

void AppState::setOverPlannedDay(std::optional<QDateTime> day)
{
    set(m_overPlannedDay, std::move(day), &AppState::overPlannedDayChanged);
}

void AppState::setDraggingFromDay(std::optional<QDateTime> day)
{
    set(m_draggingFromDay, std::move(day), &AppState::draggingFromDayChanged);
}

void AppState::setIsOverPlanPool(bool over)
{
    set(m_isOverPlanPool, over, &AppState::isOverPlanPoolChanged);
}

void AppState::setCreating(std::optional<Creating> creating)
{
    set(m_creating, creating, &AppState::creatingChanged);
}

void AppState::setCreatingForDay(std::optional<QDateTime> day)
{
    set(m_creatingForDay, std::move(day), &AppState::creatingForDayChanged);
}

void AppState::setBenchQuery(std::optional<QString> query)
{
    set(m_benchQuery, std::move(query), &AppState::benchQueryChanged);
}

void AppState::setBenchSearchFocus(qint64 focus)
{
    set(m_benchSearchFocus, focus, &AppState::benchSearchFocusChanged);
}

void AppState::setEditingProjectID(std::optional<QUuid> id)
{
    set(m_editingProjectID, id, &AppState::editingProjectIDChanged);
}

void AppState::setEditingTaskID(std::optional<QUuid> id)
{
    set(m_editingTaskID, id, &AppState::editingTaskIDChanged);
}

void AppState::setTaskModalID(std::optional<QUuid> id)
{
    set(m_taskModalID, id, &AppState::taskModalIDChanged);
}

void AppState::setFinishingProjectID(std::optional<QUuid> id)
{
    set(m_finishingProjectID, id, &AppState::finishingProjectIDChanged);
}

void AppState::setRepoPickerProjectID(std::optional<QUuid> id)
{
    set(m_repoPickerProjectID, id, &AppState::repoPickerProjectIDChanged);
}

void AppState::setOpeningChangeProjectID(std::optional<QUuid> id)
{
    set(m_openingChangeProjectID, id, &AppState::openingChangeProjectIDChanged);
}

void AppState::setOpeningChangeBranch(std::optional<LocalBranch> branch)
{
    set(m_openingChangeBranch, std::move(branch), &AppState::openingChangeBranchChanged);
}

void AppState::setDeletingBranches(bool deleting)
{
    set(m_deletingBranches, deleting, &AppState::deletingBranchesChanged);
}

void AppState::setDeletingWorktrees(bool deleting)
{
    set(m_deletingWorktrees, deleting, &AppState::deletingWorktreesChanged);
}

void AppState::setGateProjectID(std::optional<QUuid> id)
{
    set(m_gateProjectID, id, &AppState::gateProjectIDChanged);
}

void AppState::setGatePullRequestNodeID(std::optional<QString> nodeID)
{
    set(m_gatePullRequestNodeID, std::move(nodeID), &AppState::gatePullRequestNodeIDChanged);
}

void AppState::setGateClosedChange(std::optional<ClosedChange> change)
{
    set(m_gateClosedChange, std::move(change), &AppState::gateClosedChangeChanged);
}

void AppState::setCodeRequest(std::optional<CodeRequest> request)
{
    set(m_codeRequest, std::move(request), &AppState::codeRequestChanged);
}

void AppState::setCodeCheckoutRequest(std::optional<QString> path)
{
    set(m_codeCheckoutRequest, std::move(path), &AppState::codeCheckoutRequestChanged);
}

void AppState::setMergedBranch(std::optional<MergedBranch> branch)
{
    set(m_mergedBranch, std::move(branch), &AppState::mergedBranchChanged);
}

void AppState::setFileRequest(std::optional<FileRequest> request)
{
    set(m_fileRequest, std::move(request), &AppState::fileRequestChanged);
}

void AppState::setFolderRequest(std::optional<QUrl> folder)
{
    set(m_folderRequest, std::move(folder), &AppState::folderRequestChanged);
}

void AppState::setPeekProjectID(std::optional<QUuid> id)
{
    set(m_peekProjectID, id, &AppState::peekProjectIDChanged);
}

void AppState::setStackPeekProjectID(std::optional<QUuid> id)
{
    set(m_stackPeekProjectID, id, &AppState::stackPeekProjectIDChanged);
}

void AppState::setWebPage(std::optional<QUrl> page)
{
    set(m_webPage, std::move(page), &AppState::webPageChanged);
}

void AppState::setHandingOver(std::optional<Handover> handover)
{
    set(m_handingOver, std::move(handover), &AppState::handingOverChanged);
}

void AppState::setPendingCodeLink(std::optional<CodeRequest> request)
{
    set(m_pendingCodeLink, std::move(request), &AppState::pendingCodeLinkChanged);
}
