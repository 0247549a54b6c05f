/*
 * Keeps the ordered tabs of a checkout, the selected path and the paths closed lately, and mirrors
 * the tabs into the defaults and their unsaved texts into drafts. An edit reported by a tab's
 * editor renews its dirty mark, schedules a draft write and turns a preview into a kept tab before
 * `edited` goes out. The selection is held as a path, so the selected tab is looked up anew at
 * each use. Draft writes are queued, and `Drafts::finishWrites` is called wherever the disk must
 * have caught up.
 */
#include "code/workspace/open_tabs.h"

#include "code/workspace/path_rule.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// The stored tabs of every checkout; anything else reads as none.
QJsonObject storedTabs(const Defaults& defaults)
{
    return defaults.objectValue(DefaultsKeys::codeTabs).value_or(QJsonObject());
}

// The texts of a stored list; a list with anything else in it counts as none.
QStringList storedTexts(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return {};
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

OpenTabs::OpenTabs(Defaults& defaults, Drafts drafts, DraftTiming draftTiming,
                   std::function<std::optional<QString>()> checkout, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_drafts(std::move(drafts)), m_draftTiming(std::move(draftTiming)),
      m_checkout(std::move(checkout))
{}

OpenTabs::~OpenTabs()
{
    deleteTabs();
    // What was asked is on disk before the drafts' folder is anyone else's.
    Drafts::finishWrites();
}

const Drafts& OpenTabs::writtenDrafts() const
{
    // Queued writes are finished first, so the caller reads drafts that are up to date.
    Drafts::finishWrites();
    return m_drafts;
}

OpenFile* OpenTabs::tab(const QString& path) const
{
    const auto found = std::ranges::find_if(m_tabs, [&](const OpenFile* each) { return each->path() == path; });
    return found == m_tabs.cend() ? nullptr : *found;
}

OpenFile* OpenTabs::selectedTab() const
{
    return m_selectedPath ? tab(*m_selectedPath) : nullptr;
}

DiffEditorProxy& OpenTabs::activeEditor()
{
    OpenFile* selected = selectedTab();
    // Callers get a proxy even with no tab selected, and need no test for null.
    return selected ? selected->editor() : m_idleEditor;
}

bool OpenTabs::canSave() const
{
    const OpenFile* selected = selectedTab();
    if (!selected || !selected->document().isDirty)
        return false;
    const std::optional<OutsideChange>& outside = selected->document().outside;
    return !outside || !outside->stage.holdsSaving();
}

void OpenTabs::add(OpenFile* opened)
{
    // The first preview without unsaved edits gives way to a new preview; an edited one is never
    // replaced. A kept tab replaces nothing and goes right after the selected tab, or last when
    // none is selected. The new tab is neither selected nor stored here: if the replaced preview
    // was selected, `m_selectedPath` names its path until the selection is set again.
    const auto replaced = std::ranges::find_if(
        m_tabs, [](const OpenFile* each) { return each->isPreview() && !each->document().isDirty; });
    if (opened->isPreview() && replaced != m_tabs.end()) {
        OpenFile* old = *replaced;
        // Sent while the old tab is still in the list and alive, so observers can let go of it.
        Q_EMIT closing(old);
        *replaced = opened;
        discardDraft(old);
        old->deleteLater();
    } else if (OpenFile* selected = selectedTab()) {
        m_tabs.insert(m_tabs.indexOf(selected) + 1, opened);
    } else {
        m_tabs.append(opened);
    }
    wireEditor(opened);
    Q_EMIT changed();
}

void OpenTabs::wireEditor(OpenFile* tab)
{
    // The editor holds these handlers and may call them when the tab or the list is gone; the
    // guarded pointers are null by then.
    const QPointer<OpenFile> guarded(tab);
    const QPointer<OpenTabs> tabs(this);
    tab->editor().onEdit = [guarded, tabs](const std::optional<TextChange>& change) {
        // A file that cannot be edited here takes no edits, whatever the
        // editor still holds.
        if (!guarded || !tabs || guarded->document().unreadable)
            return;
        CodeDocument document = guarded->document();
        // Worked out afresh at each edit, so undoing back to the disk text clears the mark. It is
        // set before the draft write is scheduled, because `writeDraft` decides by it whether to
        // save or remove.
        document.isDirty = !guarded->matchesDisk();
        guarded->setDocument(document);
        tabs->scheduleDraftWrite(guarded);
        tabs->keep(guarded);
        Q_EMIT tabs->edited(guarded, change);
    };
    tab->editor().onSelection = [guarded, tabs](const std::optional<LineSelection>& selection) {
        if (guarded && tabs)
            Q_EMIT tabs->selectionMoved(guarded, selection);
    };
    tab->editor().onHunks = [guarded](int count, std::optional<int> current) {
        if (guarded)
            guarded->setHunks(count, current);
    };
    tab->editor().onConflicts = [guarded](int count) {
        if (guarded)
            guarded->setConflictCount(count);
    };
    tab->editor().onLoad = [guarded, tabs] {
        if (guarded && tabs)
            Q_EMIT tabs->loaded(guarded);
    };
}

void OpenTabs::select(OpenFile* tab)
{
    // `selected` goes out and the tabs are stored even when this path was selected already; only
    // `selectedPathChanged` waits for a real change.
    setSelectedPath(tab->path());
    Q_EMIT selected(tab);
    store();
}

void OpenTabs::step(int step)
{
    OpenFile* selected = selectedTab();
    const auto count = int(m_tabs.size());
    if (!selected || count < 2)
        return;
    // Adding `count` before the remainder makes a step back from the first tab wrap: with three
    // tabs, (0 - 1 + 3) % 3 is 2. `step` must not be below -`count`, or the index could turn
    // negative.
    select(m_tabs.at((int(m_tabs.indexOf(selected)) + step + count) % count));
}

void OpenTabs::keep(OpenFile* tab)
{
    if (!tab->isPreview())
        return;
    tab->setPreview(false);
    store();
}

void OpenTabs::close(OpenFile* tab)
{
    const qsizetype index = m_tabs.indexOf(tab);
    if (index < 0)
        return;
    // Observers hear of the closing while the tab is still listed. Its draft is not touched in
    // this method.
    Q_EMIT closing(tab);
    m_tabs.removeAt(index);
    // Removing the path before appending it keeps each path once, with the latest closed last,
    // where `takeClosed` takes it. Past the limit the oldest goes.
    m_closedPaths.removeAll(tab->path());
    m_closedPaths.append(tab->path());
    if (m_closedPaths.size() > closedLimit)
        m_closedPaths.removeFirst();
    const bool wasSelected = m_selectedPath == tab->path();
    // Deleted later, since the code that asked for the close may still be using the tab.
    tab->deleteLater();
    Q_EMIT changed();
    if (wasSelected && !m_tabs.isEmpty()) {
        // The tab that moved into the closed one's place is selected, or the new last one: closing
        // index 2 of three tabs gives min(2, 1), so 1. `select` stores the tabs, and `closed` is
        // not sent on this path.
        select(m_tabs.at(std::min(index, m_tabs.size() - 1)));
        return;
    }
    if (wasSelected)
        setSelectedPath(std::nullopt);
    Q_EMIT closed();
    store();
}

void OpenTabs::deleteTabs()
{
    // The list is emptied before the first tab is deleted, so nothing run by a deletion finds a
    // dead tab in `m_tabs`.
    qDeleteAll(std::exchange(m_tabs, {}));
}

void OpenTabs::drop()
{
    // Neither `closing` nor `store` is called: the checkout's stored record stays as it was, for
    // `stored` to read later. All state is cleared before the signals go out.
    for (OpenFile* open : std::as_const(m_tabs))
        open->deleteLater();
    m_tabs.clear();
    m_selectedPath.reset();
    m_closedPaths.clear();
    Q_EMIT changed();
    Q_EMIT selectedPathChanged();
}

std::optional<QString> OpenTabs::takeClosed()
{
    if (m_closedPaths.isEmpty())
        return std::nullopt;
    return m_closedPaths.takeLast();
}

bool OpenTabs::follow(const QString& old, const QString& new_)
{
    // Only the closed paths and the selected one are moved here. `store` writes the open tabs'
    // paths as they stand, so their documents need the new path before this call.
    for (QString& closed : m_closedPaths)
        closed = PathRule::moved(closed, old, new_);
    const bool selectionMoves = m_selectedPath && PathRule::isAtOrUnder(*m_selectedPath, old);
    if (selectionMoves)
        setSelectedPath(PathRule::moved(*m_selectedPath, old, new_));
    Q_EMIT changed();
    store();
    return selectionMoves;
}

void OpenTabs::forgetClosed(const QString& path)
{
    m_closedPaths.removeIf([&](const QString& closed) { return PathRule::isAtOrUnder(closed, path); });
}

void OpenTabs::store()
{
    const std::optional<QString> checkout = m_checkout();
    if (!checkout)
        return;
    QJsonArray paths;
    QJsonArray previews;
    for (const OpenFile* each : std::as_const(m_tabs)) {
        paths.append(each->path());
        if (each->isPreview())
            previews.append(each->path());
    }
    // The whole object is read back and only this checkout's entry replaced, so the other
    // checkouts keep theirs.
    QJsonObject all = storedTabs(m_defaults);
    all.insert(*checkout, QJsonObject{{QStringLiteral("paths"), paths},
                                      {QStringLiteral("previews"), previews},
                                      {QStringLiteral("active"), m_selectedPath.value_or(QString())}});
    m_defaults.setData(DefaultsKeys::codeTabs, QJsonDocument(all).toJson(QJsonDocument::Compact));
}

OpenTabs::Stored OpenTabs::stored() const
{
    const std::optional<QString> checkout = m_checkout();
    if (!checkout)
        return {};
    const QJsonValue entry = storedTabs(m_defaults).value(*checkout);
    const QJsonObject record = entry.toObject();
    const QJsonValue active = record.value(QStringLiteral("active"));
    // A missing or malformed record gives empty lists and no active path.
    return {.paths = storedTexts(record.value(QStringLiteral("paths"))),
            .previews = storedTexts(record.value(QStringLiteral("previews"))),
            .active = entry.isObject() && active.isString() ? std::optional(active.toString()) : std::nullopt};
}

void OpenTabs::scheduleDraftWrite(OpenFile* tab)
{
    const std::optional<QString> checkout = m_checkout();
    if (!checkout)
        return;
    // The checkout is captured at the time of the edit, so a write that runs after a switch still
    // goes to the checkout the edit was made in.
    tab->draftWrite().touch(m_draftTiming.wait, [this, guarded = QPointer<OpenTabs>(this), tab, checkout = *checkout] {
        if (guarded)
            writeDraft(tab, checkout);
    });
}

void OpenTabs::writeDraft(OpenFile* tab, const QString& checkout)
{
    const CodeDocument& document = tab->document();
    const std::optional<QString> text = tab->editor().text();
    // Edits undone back to the file's text leave nothing to keep.
    if (!document.isDirty || !text) {
        removeDraft(document.path, checkout);
        return;
    }
    // The disk text goes along with the draft, which records what the edits were made against.
    m_drafts.saveLater({document.path, document.disk, *text, m_draftTiming.now()}, checkout);
}

void OpenTabs::removeDraft(const QString& path, const QString& checkout)
{
    m_drafts.removeLater(path, checkout);
}

void OpenTabs::keepDraft(OpenFile* tab)
{
    // The waiting write is cancelled because the draft is written now; on return it is on disk.
    tab->draftWrite().cancel();
    if (const std::optional<QString> checkout = m_checkout())
        writeDraft(tab, *checkout);
    Drafts::finishWrites();
}

void OpenTabs::discardDraft(OpenFile* tab)
{
    // Cancelled first, or the waiting write could bring the draft back after its removal.
    tab->draftWrite().cancel();
    if (const std::optional<QString> checkout = m_checkout())
        removeDraft(tab->path(), *checkout);
    Drafts::finishWrites();
}

void OpenTabs::setSelectedPath(const std::optional<QString>& path)
{
    if (path == m_selectedPath)
        return;
    // Stored before the signal, so observers that ask for the selected tab get the new one.
    m_selectedPath = path;
    Q_EMIT selectedPathChanged();
}

#include "moc_open_tabs.cpp"
