#include "patch_file.h"

#include <optional>

namespace {

// A path of a "---" or "+++" line without git's "a/" or "b/"; none for the
// side of an added or deleted file.
std::optional<QString> markedPath(QStringView rest)
{
    if (const qsizetype tab = rest.indexOf(u'\t'); tab >= 0)
        rest = rest.first(tab);
    if (rest == u"/dev/null")
        return std::nullopt;
    if (rest.startsWith(u"a/") || rest.startsWith(u"b/"))
        rest = rest.sliced(2);
    return rest.toString();
}

// The two paths of "diff --git a/X b/Y". The names may hold " b/" themselves;
// when both sides are the same name, the split in the middle is the right one.
void readGitLine(QStringView rest, PatchFile& file)
{
    if (!rest.startsWith(u"a/"))
        return;
    qsizetype split = -1;
    if ((rest.size() - 1) % 2 == 0) {
        const qsizetype middle = (rest.size() - 1) / 2;
        if (rest.sliced(middle).startsWith(u" b/") && rest.sliced(2, middle - 2) == rest.sliced(middle + 3))
            split = middle;
    }
    if (split < 0)
        split = rest.indexOf(u" b/");
    if (split < 0)
        return;
    file.oldPath = rest.sliced(2, split - 2).toString();
    file.newPath = rest.sliced(split + 3).toString();
}

// Reads one header line of a file's part into it.
void readHeaderLine(QStringView line, PatchFile& file)
{
    if (line.startsWith(u"rename from "))
        file.oldPath = line.sliced(12).toString();
    else if (line.startsWith(u"rename to "))
        file.newPath = line.sliced(10).toString();
    else if (line.startsWith(u"--- ")) {
        if (std::optional<QString> path = markedPath(line.sliced(4)))
            file.oldPath = *path;
    } else if (line.startsWith(u"+++ ")) {
        if (std::optional<QString> path = markedPath(line.sliced(4)))
            file.newPath = *path;
    } else if (line.startsWith(u"Binary files ") || line == u"GIT binary patch")
        file.content = PatchFile::Content::binary;
}

} // namespace

QList<PatchFile> PatchFile::split(QStringView patch)
{
    QList<PatchFile> files;
    // What precedes the first "diff --git" line is a file only when it holds
    // a hunk, as a patch of one file written without git does.
    PatchFile open;
    bool openedByGit = false;
    qsizetype diffStart = -1;
    auto close = [&](qsizetype end) {
        if (diffStart >= 0) {
            // The line feed that ends the part belongs to no line of it.
            if (end > diffStart && patch[end - 1] == u'\n')
                --end;
            open.diff = patch.sliced(diffStart, end - diffStart).toString();
            open.content = Content::text;
        }
        if (openedByGit || diffStart >= 0)
            files.append(std::move(open));
        open = PatchFile{};
        diffStart = -1;
    };
    qsizetype position = 0;
    while (position < patch.size()) {
        qsizetype end = patch.indexOf(u'\n', position);
        if (end < 0)
            end = patch.size();
        const QStringView line = patch.sliced(position, end - position);
        if (line.startsWith(u"diff --git ")) {
            close(position);
            openedByGit = true;
            readGitLine(line.sliced(11), open);
        } else if (diffStart < 0) {
            if (line.startsWith(u"@@"))
                diffStart = position;
            else
                readHeaderLine(line, open);
        }
        position = end + 1;
    }
    close(patch.size());
    return files;
}
