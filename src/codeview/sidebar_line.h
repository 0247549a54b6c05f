#pragma once

#include "code/workspace/code_workspace.h"
#include "codeview/file_tree.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One line of the sidebar's file tree: a folder or file row, or the name
// field of the workspace's naming at a depth. Worked out afresh from the
// workspace whenever it changes.
struct SidebarLine {
    // Absent on the naming line.
    std::optional<FileTree::Row> row;
    int depth = 0;

    bool isNaming() const { return !row.has_value(); }
    // The row's id, or "naming" for the name field.
    QString id() const;

    // The tree of the workspace's scan in its scope, with the folders made
    // here; none without a scan.
    static QList<FileTree::Row> rows(const CodeWorkspace& workspace);
    // The rows with the name field put in: in place of the row renamed, or
    // under the folder a new item goes into (first for the top folder). A
    // folder that has no row of its own, being inside a folded chain or out
    // of the scope, gets no field.
    static QList<SidebarLine> lines(const QList<FileTree::Row>& rows,
                                    const std::optional<CodeWorkspace::Naming>& naming);
    // What dragging the file out gives: its file URL, or the root's without
    // a checkout.
    static QUrl fileUrl(const std::optional<QString>& checkout, const QString& path);
};
