#include "git/git_state.h"

#include <QStringList>

#include <algorithm>

namespace {

void readHeader(QStringView header, GitState& state)
{
    const qsizetype space = header.indexOf(u' ');
    if (space < 0)
        return;
    const QStringView key = header.first(space);
    const QStringView value = header.sliced(space + 1);
    if (key == u"branch.oid") {
        state.head = value == u"(initial)" ? GitState::Head::unborn : GitState::Head::born;
    } else if (key == u"branch.head") {
        state.branch = value == u"(detached)" ? std::nullopt : std::optional(value.toString());
    } else if (key == u"branch.upstream") {
        state.upstream = value.toString();
    } else if (key == u"branch.ab") {
        const auto parts = value.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() != 2)
            return;
        // "+3" and "-1": the sign goes, a part that is no number counts as 0.
        state.ahead = parts[0].sliced(1).toInt();
        state.behind = parts[1].sliced(1).toInt();
    }
}

// Adds the changes that a two-letter code XY gives: X against HEAD, Y in the
// working tree.
void addSides(QStringView code, const QString& path, const std::optional<QString>& origin, GitState& state)
{
    if (code.size() != 2)
        return;
    if (auto kind = GitChange::Kind::forLetter(code[0]))
        state.staged.append({path, origin, *kind});
    if (auto kind = GitChange::Kind::forLetter(code[1]))
        state.unstaged.append({path, origin, *kind});
}

// The path is the tail of a record from field `first` (counting from 0); it
// may itself hold spaces, so the fields are joined back.
QString pathFrom(const QList<QStringView>& fields, qsizetype first)
{
    QStringList parts;
    for (qsizetype index = first; index < fields.size(); ++index)
        parts.append(fields[index].toString());
    return parts.join(u' ');
}

void sortByPath(QList<GitChange>& changes)
{
    std::ranges::stable_sort(changes, [](const GitChange& a, const GitChange& b) { return a.path < b.path; });
}

} // namespace

GitState GitState::parse(const QString& output)
{
    GitState state;
    const auto records = QStringView(output).split(QChar(0), Qt::SkipEmptyParts);
    for (qsizetype index = 0; index < records.size(); ++index) {
        const QStringView record = records[index];
        if (record.startsWith(u"# ")) {
            readHeader(record.sliced(2), state);
            continue;
        }
        const auto fields = record.split(u' ');
        const QStringView type = fields.first();
        if (type == u"1" && fields.size() >= 9) {
            addSides(fields[1], pathFrom(fields, 8), std::nullopt, state);
        } else if (type == u"2" && fields.size() >= 10) {
            // The old path follows as a record of its own.
            std::optional<QString> origin;
            if (index + 1 < records.size())
                origin = records[++index].toString();
            addSides(fields[1], pathFrom(fields, 9), origin, state);
        } else if (type == u"u" && fields.size() >= 11) {
            state.conflicted.append(
                {pathFrom(fields, 10), std::nullopt, GitChange::Kind::conflict(fields[1].toString())});
        } else if (type == u"?") {
            state.unstaged.append({record.sliced(std::min<qsizetype>(2, record.size())).toString(), std::nullopt,
                                   GitChange::Kind{GitChange::Kind::Case::untracked}});
        }
    }
    sortByPath(state.staged);
    sortByPath(state.unstaged);
    sortByPath(state.conflicted);
    return state;
}
