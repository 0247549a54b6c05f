/*
 * Turns the workspace's scan into the flat list of lines that the sidebar shows. rows() gets the
 * visible tree rows from the scanned files, the folders made here and the open state of each
 * folder; lines() then puts the name field among them. A line without a row is the name field, and
 * at most one line is like that as long as row paths are unique.
 */
#include "codeview/sidebar_line.h"

QString SidebarLine::id() const
{
    return row ? row->id : QStringLiteral("naming");
}

QList<FileTree::Row> SidebarLine::rows(const CodeWorkspace& workspace)
{
    if (!workspace.checkoutScan().scan())
        return {};
    return FileTree::rows(workspace.treeFiles(), workspace.madeFolders().values(),
                          [&workspace](const QString& folder) { return workspace.isFolderOpen(folder); });
}

QList<SidebarLine> SidebarLine::lines(const QList<FileTree::Row>& rows,
                                      const std::optional<CodeWorkspace::Naming>& naming)
{
    using Kind = CodeWorkspace::Naming::Kind;
    QList<SidebarLine> lines;
    lines.reserve(rows.size() + 1);
    for (const FileTree::Row& row : rows) {
        const QString path = row.file ? row.file->path : row.folder.value_or(QString());
        if (naming && naming->kind == Kind::rename && naming->path == path)
            lines.append(SidebarLine{std::nullopt, row.depth});
        else
            lines.append(SidebarLine{row, row.depth});
    }
    // A rename has already swapped its row for the field at the same depth, so the line count
    // stays as it was.
    if (!naming || naming->kind == Kind::rename)
        return lines;
    if (naming->folder.isEmpty()) {
        lines.prepend(SidebarLine{std::nullopt, 0});
        return lines;
    }
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const std::optional<FileTree::Row>& row = lines[index].row;
        // For a folder row at depth 1 the field goes right below it at depth 2, ahead of the
        // folder's children.
        if (row && row->folder == naming->folder) {
            lines.insert(index + 1, SidebarLine{std::nullopt, row->depth + 1});
            // The search has to end here, since the insertion can move the list's items and leave
            // `row` dangling.
            break;
        }
    }
    return lines;
}

QUrl SidebarLine::fileUrl(const std::optional<QString>& checkout, const QString& path)
{
    return QUrl::fromLocalFile(checkout ? *checkout + u'/' + path : QStringLiteral("/"));
}
