/*
 * Checks branch names by text rules alone, without running git: first the whole name, then each
 * character, then each part between slashes.
 */
#include "git/git_ref_name.h"

#include <QList>
#include <QString>

namespace GitRefName {

namespace {

bool isForbiddenCharacter(QChar c)
{
    const char16_t code = c.unicode();
    if (code < 0x20 || code == 0x7f)
        return true;
    return QStringView(u" ~^:?*[\\").contains(c);
}

bool isValidComponent(QStringView component)
{
    // Applied to each part, so "a/.b" and "a.lock/b" are refused although the whole name neither
    // starts with "." nor ends with ".lock".
    return !component.isEmpty() && !component.startsWith(u'.') && !component.endsWith(u".lock");
}

} // namespace

bool isValidBranch(QStringView name)
{
    // A leading "-" could be taken for an option on git's command line.
    if (name.isEmpty() || name == u"HEAD" || name == u"@" || name.startsWith(u'-') || name.endsWith(u'.'))
        return false;
    if (name.contains(u"..") || name.contains(u"@{"))
        return false;
    for (const QChar c : name) {
        if (isForbiddenCharacter(c))
            return false;
    }
    // Empty components catch a leading or trailing "/" and "//".
    for (const QStringView component : name.split(u'/')) {
        if (!isValidComponent(component))
            return false;
    }
    return true;
}

QString invalidBranchReason()
{
    return QStringLiteral("it isn't a valid branch name.");
}

} // namespace GitRefName
