#include "model/package_bump.h"

#include <QStringTokenizer>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>

namespace {

// A character counts as numeric by the Unicode numeric type of its first code
// point, so a digit with a combining mark, or a fraction, stays in the run and
// then spoils the number.
bool isNumericCharacter(QStringView character)
{
    const char32_t first = character.toUcs4().value(0);
    return u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The leading run of numeric characters as a decimal number; 0 when the run is
// empty, holds anything but the digits 0 to 9, or does not fit.
qint64 leadingNumber(QStringView piece)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece.data(), piece.size());
    qsizetype end = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next != -1; next = graphemes.toNextBoundary()) {
        if (!isNumericCharacter(piece.sliced(end, next - end)))
            break;
        end = next;
    }
    const QStringView run = piece.first(end);
    if (run.isEmpty() || !std::ranges::all_of(run, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    const qint64 number = run.toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace

VersionParts versionParts(QStringView version)
{
    if (version.startsWith(u'v'))
        version = version.sliced(1);
    VersionParts parts;
    int index = 0;
    for (QStringView piece : QStringTokenizer(version, u'.')) {
        if (index == 0)
            parts.major = leadingNumber(piece);
        else
            parts.minor = leadingNumber(piece);
        if (++index == 2)
            break;
    }
    return parts;
}

std::optional<PackageBump> bumpBetween(const std::optional<QString>& from, const std::optional<QString>& to)
{
    if (!from || !to || from->isEmpty() || to->isEmpty() || *from == *to)
        return std::nullopt;
    const VersionParts start = versionParts(*from);
    const VersionParts end = versionParts(*to);
    if (start.major < end.major)
        return PackageBump::major;
    if (start.minor < end.minor)
        return PackageBump::minor;
    return PackageBump::patch;
}

std::optional<PackageBump> largestBump(const QList<std::optional<PackageBump>>& bumps)
{
    std::optional<PackageBump> largest;
    for (const std::optional<PackageBump>& bump : bumps) {
        // The cases run from the largest down, so the smaller value is the larger jump.
        if (bump && (!largest || *bump < *largest))
            largest = bump;
    }
    return largest;
}
