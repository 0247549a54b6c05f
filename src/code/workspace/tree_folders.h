#pragma once

#include "git/tree_scan.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class CheckoutScan;
class CodeLayout;

// The file tree's folders: which scope it lists, the folders shown open or
// closed in each scope, and the folders made here that no scan lists yet.
class TreeFolders : public QObject {
    Q_OBJECT

public:
    // The scope is kept in `layout`; both outlive the folders.
    TreeFolders(CodeLayout& layout, const CheckoutScan& scan, QObject* parent = nullptr);

    // The file tree's two lists: the changed files only, or every file the
    // scan read. Kept in the layout's "codeShowsAll".
    enum class TreeScope { changed, all };
    TreeScope treeScope() const;
    // Stores the scope; choosing `all`, even again, opens every folder on the
    // way to a changed file.
    void setTreeScope(TreeScope scope);
    // The files the tree lists in its scope, in scan order; none without a
    // scan.
    QList<CodeFile> treeFiles() const;
    // Folders start closed in `all` and open in `changed`; each scope keeps
    // its own set of the folders the user turned the other way.
    bool isFolderOpen(const QString& folder) const;
    void toggleFolder(const QString& folder);
    // Closes every folder of the current scope, leaving the other scope's.
    void collapseAll();

    const QSet<QString>& expanded() const { return m_expanded; }
    const QSet<QString>& collapsed() const { return m_collapsed; }
    const QSet<QString>& madeFolders() const { return m_madeFolders; }
    // Shows the folder and those above it open.
    void revealFolder(const QString& folder);
    // Opens every folder that leads to a changed file.
    void expandChangedFolders();

    // A folder was made at `path`, or copied there from `copiedFrom` with the
    // folders made under it.
    void noteMade(const QString& path, const std::optional<QString>& copiedFrom);
    // Every folder at or under `old` is now under `new_`.
    void noteMoved(const QString& old, const QString& new_);
    // The folders made at or under `path` are gone.
    void noteRemoved(const QString& path);

Q_SIGNALS:
    void foldersChanged();

private:
    CodeLayout& m_layout;
    const CheckoutScan& m_scan;
    QSet<QString> m_expanded;
    QSet<QString> m_collapsed;
    QSet<QString> m_madeFolders;
};
