/*
 * Brings the tree's folders, the scanned file list and the open tabs in line with a change to an
 * item without waiting for a rescan. Additions, moves and removals each give the scan a function
 * that builds a new list from the last one, using the same rule: a file with a base ID leaves a
 * deleted entry where it was, and one without simply goes. Moves and removals then deal with the
 * tabs at or under the path. A moved tab is detached from its draft and language server under the
 * old path before it takes the new one.
 */
#include "code/workspace/item_follow.h"

#include "code/workspace/active_file_share.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/language_tools.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/path_rule.h"
#include "code/workspace/tab_issues.h"
#include "code/workspace/tree_folders.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString parentFolder(const QString& path)
{
    // For src/a.cpp this gives src; a name without a slash lies at the top and gives an empty
    // folder.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.first(slash);
}

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

} // namespace

ItemFollow::ItemFollow(Parts parts, QObject* parent) : QObject(parent), m_parts(parts) {}

void ItemFollow::noteAdded(const QString& path, ItemKind kind, const std::optional<QString>& copiedFrom)
{
    m_parts.folders.revealFolder(parentFolder(path));
    if (kind == ItemKind::folder)
        m_parts.folders.noteMade(path, copiedFrom);
    m_parts.scan.changedHere([&](const QList<CodeFile>& scanned) {
        QList<CodeFile> files = scanned;
        // A new file is listed with the ID of an empty blob. A new folder adds no entry, since the
        // list holds files only; noteMade above is what records it.
        if (!copiedFrom && kind == ItemKind::file) {
            files.append({path, FileStatus::added, std::nullopt, ObjectID::forBlob({}), std::nullopt});
        } else if (copiedFrom) {
            // Only files with a work ID are copied, which passes over deleted entries. Each copy
            // keeps the source's work ID because its content is the same.
            for (const CodeFile& file : scanned)
                if (file.workID && PathRule::isAtOrUnder(file.path, *copiedFrom))
                    files.append({PathRule::moved(file.path, *copiedFrom, path), FileStatus::added, std::nullopt,
                                  file.workID, std::nullopt});
        }
        return files;
    });
}

void ItemFollow::noteMoved(const QString& old, const QString& new_)
{
    if (old == new_)
        return;
    m_parts.folders.noteMoved(old, new_);
    m_parts.scan.changedHere([&](const QList<CodeFile>& scanned) {
        QList<CodeFile> files;
        for (const CodeFile& file : scanned) {
            // Entries without a work ID stay even under the old path: they stand for deletions,
            // and there is nothing there to move.
            if (!file.workID || !PathRule::isAtOrUnder(file.path, old)) {
                files.append(file);
                continue;
            }
            // Moving a file that has a base ID from a.cpp to b.cpp lists a.cpp as deleted and
            // b.cpp as added; without a base ID only b.cpp is listed.
            if (file.baseID)
                files.append({file.path, FileStatus::deleted, file.baseID, std::nullopt, std::nullopt});
            files.append(
                {PathRule::moved(file.path, old, new_), FileStatus::added, std::nullopt, file.workID, std::nullopt});
        }
        return files;
    });
    for (OpenFile* each : QList<OpenFile*>(m_parts.tabs.tabs()))
        if (PathRule::isAtOrUnder(each->path(), old))
            moveTab(each, PathRule::moved(each->path(), old, new_));
    if (m_parts.tabs.follow(old, new_))
        m_parts.share.shareActiveFile();
}

void ItemFollow::moveTab(OpenFile* tab, const QString& path)
{
    const CodeDocument& before = tab->document();
    // These are copied out first, since before refers to the tab's own document, which setDocument
    // replaces.
    const QString oldPath = before.path;
    const bool wasDirty = before.isDirty;
    const std::optional<QString> text = wasDirty ? tab->editor().text() : std::nullopt;
    m_parts.tabs.discardDraft(tab);
    // Must come before setDocument: closing builds the document's URL from the tab's path, which
    // has to be the old one still.
    m_parts.languageTools.close(tab);
    CodeDocument document = before;
    document.path = path;
    tab->setDocument(document);
    tab->setIssues({}, 0);
    tab->setIssueSource(SyntaxIssue::Source::syntaxCheck);
    if (document.unreadable)
        return;
    m_parts.issues.runSyntaxCheck(tab, std::chrono::milliseconds(0));
    // Chooses the server by the new path, so a move from one kind of file to another also changes
    // servers.
    m_parts.languageTools.installAssist(tab);
    // The editor colours by the file's kind, so a new kind reloads it.
    if (lowerSuffix(oldPath) != lowerSuffix(path))
        m_parts.issues.loadEditor(tab, text.value_or(document.disk.value_or(QString())),
                                  DiffEditorSurface::Scroll::kept);
    // The old draft was discarded above, so unsaved edits need one written under the new path.
    if (wasDirty)
        m_parts.tabs.scheduleDraftWrite(tab);
}

void ItemFollow::noteRemoved(const QString& path, DirtyTabs dirty)
{
    Q_EMIT removing(path);
    m_parts.folders.noteRemoved(path);
    m_parts.scan.changedHere([&](const QList<CodeFile>& scanned) {
        QList<CodeFile> files;
        for (const CodeFile& file : scanned) {
            if (!PathRule::isAtOrUnder(file.path, path))
                files.append(file);
            else if (file.baseID)
                files.append({file.path, FileStatus::deleted, file.baseID, std::nullopt, std::nullopt});
        }
        return files;
    });
    // Runs over a copy of the list, since closing a tab takes it out of the open ones.
    for (OpenFile* each : QList<OpenFile*>(m_parts.tabs.tabs())) {
        if (!PathRule::isAtOrUnder(each->path(), path) || (dirty == DirtyTabs::keep && each->document().isDirty))
            continue;
        m_parts.tabs.discardDraft(each);
        m_parts.tabs.close(each);
    }
    // Comes after the loop, so that it also covers the tabs closed just above.
    m_parts.tabs.forgetClosed(path);
}

#include "moc_item_follow.cpp"
