#include "git/history_rewrites.h"

#include "git/packed_refs.h"
#include "git/whole_file.h"
#include "platform/file_name_bytes.h"

#include <QDir>

#include <fcntl.h>

namespace {

void addReplacement(HistoryRewrites& rewrites, QByteArrayView name, QByteArrayView target)
{
    const auto replaced = ObjectID::fromHex(name);
    const auto by = ObjectID::fromHex(target.trimmed());
    if (replaced && by)
        rewrites.replacements.insert(*replaced, *by);
}

} // namespace

HistoryRewrites HistoryRewrites::of(const QString& commonDir)
{
    HistoryRewrites rewrites;
    if (!qEnvironmentVariableIsSet("GIT_NO_REPLACE_OBJECTS")) {
        // Packed first: a loose ref of the same name wins.
        const QByteArrayView prefix = "refs/replace/";
        if (const auto packed = PackedRefs::of(commonDir + QStringLiteral("/packed-refs")))
            for (const auto& [name, id] : (*packed)->under(prefix))
                addReplacement(rewrites, name.sliced(prefix.size()), id.hex().toLatin1());
        const QString folder = commonDir + QStringLiteral("/refs/replace");
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (const auto text = readWholeFile(AT_FDCWD, FileNameBytes::bytes(folder + u'/' + name), Link::follow))
                addReplacement(rewrites, name.toLatin1(), *text);
        }
    }
    if (const auto text =
            readWholeFile(AT_FDCWD, FileNameBytes::bytes(commonDir + QStringLiteral("/info/grafts")), Link::follow)) {
        for (const QByteArray& line : text->split('\n')) {
            if (line.startsWith('#'))
                continue;
            const QList<QByteArray> ids = line.simplified().split(' ');
            const auto commit = ObjectID::fromHex(QByteArrayView(ids.first()));
            if (!commit)
                continue;
            QList<ObjectID> parents;
            for (qsizetype at = 1; at < ids.size(); ++at)
                if (const auto parent = ObjectID::fromHex(QByteArrayView(ids[at])))
                    parents.append(*parent);
            rewrites.grafts.insert(*commit, parents);
        }
    }
    return rewrites;
}

QByteArray HistoryRewrites::grafted(QByteArrayView commit, const QList<ObjectID>& parents)
{
    // The header ends at the first empty line; its "parent " lines follow
    // the "tree " line.
    const qsizetype headerEnd = commit.indexOf("\n\n");
    const QByteArrayView header = headerEnd < 0 ? commit : commit.first(headerEnd + 1);
    QByteArray result;
    for (qsizetype at = 0; at < header.size();) {
        qsizetype end = header.indexOf('\n', at);
        end = end < 0 ? header.size() : end + 1;
        const QByteArrayView line = header.sliced(at, end - at);
        if (!line.startsWith("parent "))
            result.append(line);
        if (line.startsWith("tree "))
            for (const ObjectID& parent : parents)
                result.append("parent " + parent.hex().toLatin1() + '\n');
        at = end;
    }
    result.append(commit.sliced(header.size()));
    return result;
}
