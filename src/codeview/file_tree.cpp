/*
 * Builds a temporary tree from slash-separated paths and flattens it, depth first, into rows.
 * walkDown makes the folder nodes for files and listed folders alike, so a folder named by both
 * exists once. TreeFlattener then sorts each level, folds chains and goes down only into open
 * folders. The tree holds pointers into the caller's files, while the rows it yields are copies
 * that outlive it.
 */
#include "codeview/file_tree.h"

#include "platform/name_order.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct TreeNode {
    QString path;
    QString name;
    // Owns the children. Each sits behind its own pointer, so the addresses kept in byName stay
    // valid when the vector grows.
    std::vector<std::unique_ptr<TreeNode>> folders;
    QHash<QString, TreeNode*> byName;
    QList<const CodeFile*> files;
};

// The node of the folder `parts` name below `node`, made where missing.
TreeNode* walkDown(TreeNode* node, const QStringList& parts, qsizetype count)
{
    // Follows the first `count` parts only: for "src/app/main.cpp" with a count of 2 it makes
    // "src" and "src/app" and returns the latter.
    for (qsizetype index = 0; index < count; ++index) {
        const QString& part = parts[index];
        TreeNode* child = node->byName.value(part);
        if (!child) {
            auto made = std::make_unique<TreeNode>();
            // The root's path is empty, so its children get no leading slash.
            made->path = node->path.isEmpty() ? part : node->path + u'/' + part;
            made->name = part;
            child = made.get();
            node->byName.insert(part, child);
            node->folders.push_back(std::move(made));
        }
        node = child;
    }
    return node;
}

struct TreeFlattener {
    const NameOrder& order;
    const std::function<bool(const QString&)>& isOpen;
    QList<FileTree::Row>& rows;

    // Sorted by keys made once per name: a folder of many thousands of
    // files sorts in a blink, where comparing names pair by pair did not.
    template <typename Item> void sortByName(std::vector<Item>& items) const
    {
        std::ranges::stable_sort(items, {}, &Item::key);
    }

    void flatten(TreeNode& node, int depth) const
    {
        struct Folder {
            QByteArray key;
            TreeNode* node;
        };
        std::vector<Folder> folders;
        folders.reserve(node.folders.size());
        for (const auto& folder : node.folders)
            folders.push_back({order.key(folder->name), folder.get()});
        sortByName(folders);
        for (const Folder& folder : folders) {
            QString text = folder.node->name;
            TreeNode* shown = folder.node;
            // Folding stops at a folder with files, with several subfolders or with nothing in it.
            // If "src" holds just "app", and "app" just "views" with files, the row reads
            // "src/app/views".
            while (shown->files.isEmpty() && shown->folders.size() == 1) {
                shown = shown->folders.front().get();
                text += u'/' + shown->name;
            }
            // Id and folder name the end of the chain, so that is the path isOpen is asked about.
            // A folded chain counts as one step of depth for its contents.
            rows.append(FileTree::Row{QStringLiteral("dir:") + shown->path, depth, text, shown->path, std::nullopt});
            if (isOpen(shown->path))
                flatten(*shown, depth + 1);
        }
        struct File {
            QByteArray key;
            QString name;
            const CodeFile* file;
        };
        std::vector<File> files;
        files.reserve(std::size_t(node.files.size()));
        for (const CodeFile* file : std::as_const(node.files)) {
            QString name = file->name();
            // Braced values are evaluated left to right, so the key is made before the name is
            // moved away.
            files.push_back({order.key(name), std::move(name), file});
        }
        sortByName(files);
        for (const File& each : files)
            rows.append(FileTree::Row{each.file->path, depth, each.name, std::nullopt, *each.file});
    }
};

} // namespace

QList<FileTree::Row> FileTree::rows(const QList<CodeFile>& files, const QStringList& folders,
                                    const std::function<bool(const QString& folder)>& isOpen)
{
    TreeNode root;
    for (const CodeFile& file : files) {
        const QStringList parts = file.path.split(u'/', Qt::SkipEmptyParts);
        // The last part is the file's own name. "README" has one part, so the count is 0 and the
        // file lands in the root; an empty path does too.
        walkDown(&root, parts, std::max<qsizetype>(parts.size() - 1, 0))->files.append(&file);
    }
    for (const QString& folder : folders) {
        const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
        // All parts are walked here, so the folder itself gets a node even if it holds no file.
        walkDown(&root, parts, parts.size());
    }
    const NameOrder order;
    QList<Row> rows;
    TreeFlattener{order, isOpen, rows}.flatten(root, 0);
    return rows;
}
