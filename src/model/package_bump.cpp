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

// A decimal of ASCII digits only (leading zeros allowed) that fits 64 bits.
std::optional<qint64> asciiDecimal(QStringView text)
{
    if (text.isEmpty() || !std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

bool isVersionBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

int ordered(auto a, auto b)
{
    return a < b ? -1 : 1;
}

int comparePrerelease(const QStringList& a, const QStringList& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i])
            continue;
        // A numeric identifier is ASCII digits alone, within 64 bits; a longer
        // one counts as text. "-1" is text too, as npm's semver ranks it: the
        // dash belongs to the identifier and is no sign.
        const std::optional<qint64> left = asciiDecimal(a[i]);
        const std::optional<qint64> right = asciiDecimal(b[i]);
        if (left && right) {
            if (*left != *right)
                return ordered(*left, *right);
        } else if (left || right) {
            return left ? -1 : 1;
        } else {
            // Code-point order, which UTF-16 unit order is not past the BMP.
            const QList<uint> leftPoints = a[i].toUcs4();
            const QList<uint> rightPoints = b[i].toUcs4();
            return std::ranges::lexicographical_compare(leftPoints, rightPoints) ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : ordered(a.size(), b.size());
}

QStringView withoutLeadingV(QStringView version)
{
    return version.startsWith(u'v') ? version.sliced(1) : version;
}

// The leading number of every dot-separated piece, as `versionParts` reads the
// first two.
QList<qint64> pieceNumbers(QStringView version)
{
    QList<qint64> numbers;
    for (QStringView piece : QStringTokenizer(withoutLeadingV(version), u'.'))
        numbers.append(leadingNumber(piece));
    return numbers;
}

// Versions the strict reading refuses, such as four numbers or a suffix glued
// to the last one (2.0.0rc1, 1.0.post1), ordered by their pieces' numbers with
// missing pieces 0; a suffix takes no part. None unless both begin with a
// digit: "latest" or a range like "^1.2" has no order against a version.
std::optional<int> compareNumbers(QStringView a, QStringView b)
{
    const auto startsWithDigit = [](QStringView version) {
        const QStringView rest = withoutLeadingV(version);
        return !rest.isEmpty() && rest.front() >= u'0' && rest.front() <= u'9';
    };
    if (!startsWithDigit(a) || !startsWithDigit(b))
        return std::nullopt;
    const QList<qint64> left = pieceNumbers(a);
    const QList<qint64> right = pieceNumbers(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        if (left.value(i) != right.value(i))
            return ordered(left.value(i), right.value(i));
    }
    return 0;
}

} // namespace

std::optional<ParsedVersion> parseVersion(QStringView version)
{
    while (!version.isEmpty() && isVersionBlank(version.front()))
        version = version.sliced(1);
    while (!version.isEmpty() && isVersionBlank(version.back()))
        version.chop(1);
    while (!version.isEmpty() && (version.front() == u'v' || version.front() == u'V' || version.front() == u'='))
        version = version.sliced(1);
    if (const qsizetype plus = version.indexOf(u'+'); plus >= 0)
        version = version.first(plus);
    QStringView core = version;
    QStringView prerelease;
    if (const qsizetype dash = version.indexOf(u'-'); dash >= 0) {
        core = version.first(dash);
        prerelease = version.sliced(dash + 1);
    }
    const QList<QStringView> pieces = core.split(u'.');
    if (pieces.size() > 3)
        return std::nullopt;
    ParsedVersion parsed;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const std::optional<qint64> number = asciiDecimal(pieces[i]);
        if (!number)
            return std::nullopt;
        parsed.numbers[size_t(i)] = *number;
    }
    for (QStringView identifier : prerelease.split(u'.', Qt::SkipEmptyParts))
        parsed.prerelease.append(identifier.toString());
    return parsed;
}

std::optional<int> compareVersions(QStringView a, QStringView b)
{
    const std::optional<ParsedVersion> left = parseVersion(a);
    const std::optional<ParsedVersion> right = parseVersion(b);
    if (!left || !right)
        return std::nullopt;
    for (size_t i = 0; i < 3; ++i) {
        if (left->numbers[i] != right->numbers[i])
            return ordered(left->numbers[i], right->numbers[i]);
    }
    return comparePrerelease(left->prerelease, right->prerelease);
}

VersionParts versionParts(QStringView version)
{
    const QList<qint64> numbers = pieceNumbers(version);
    return VersionParts{.major = numbers.value(0), .minor = numbers.value(1)};
}

std::optional<PackageBump> bumpBetween(const std::optional<QString>& from, const std::optional<QString>& to)
{
    if (!from || !to || from->isEmpty() || to->isEmpty() || *from == *to)
        return std::nullopt;
    // Only a newer version is a jump that waits: "v1.2.3" to "1.2.3" or a move
    // back would otherwise read as a pending patch.
    std::optional<int> order = compareVersions(*from, *to);
    if (!order)
        order = compareNumbers(*from, *to);
    if (order != -1)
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
