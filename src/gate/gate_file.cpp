/*
 * Turns the forge's changed files into the gate's own records and judges each key and path by its
 * text alone, without opening a file.
 */
#include "gate/gate_file.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cctype>

QList<GateFile> GateFile::fromChangedFiles(const QList<ChangedFile>& files)
{
    QList<GateFile> gateFiles;
    gateFiles.reserve(files.size());
    for (const ChangedFile& file : files)
        gateFiles.append({file.id(), file.filename, file.additions, file.deletions, file.availability(),
                          pathLooksBinary(file.filename), keyNamesContent(file.sha)});
    return gateFiles;
}

bool GateFile::keyNamesContent(const QString& sha)
{
    if (sha.startsWith(u"diff-sha256:"))
        return true;
    if (sha.size() != 40 && sha.size() != 64)
        return false;
    // The range check comes first because isxdigit is defined only for values that fit an unsigned
    // char.
    return std::ranges::all_of(sha, [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()) != 0; });
}

bool GateFile::pathLooksBinary(const QString& path)
{
    static constexpr std::array<QStringView, 23> extensions = {
        u"png", u"jpg", u"jpeg", u"gif",   u"webp",  u"heic",      u"ico",      u"icns",
        u"pdf", u"ttf", u"otf",  u"woff",  u"woff2", u"zip",       u"gz",       u"mp4",
        u"mov", u"car", u"so",   u"dylib", u"a",     u"framework", u"xcassets",
    };
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and takes the whole path.
    const QStringView name = QStringView(path).sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name that only begins with a dot has no extension.
    if (dot <= 0)
        return false;
    const QString extension = name.sliced(dot + 1).toString().toLower();
    return std::ranges::find(extensions, QStringView(extension)) != extensions.end();
}

QString GateFile::shortPathOf(const QString& path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // "a/b/c.txt" has three parts, so mid(1) gives "b/c.txt"; a single part is returned whole.
    return parts.mid(std::max<qsizetype>(0, parts.size() - 2)).join(u'/');
}
