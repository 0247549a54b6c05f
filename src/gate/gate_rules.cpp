#include "gate/gate_rules.h"

#include "forge/forge_app.h"
#include "model/short_month_day.h"
#include "platform/counted_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An item counts as ticked only when the screen says so.
bool ticked(const GateRules& rules, const QString& item)
{
    return rules.isTicked && rules.isTicked(item);
}

} // namespace

bool GateRules::isCooling() const
{
    if (subject.finish || coolingHours < 1)
        return false;
    const double hoursElapsed = double(subject.createdAt.msecsTo(now)) / 1000.0 / 3600.0;
    return double(coolingHours) > hoursElapsed;
}

bool GateRules::canMerge() const
{
    if (subject.finish || subject.isDraft)
        return false;
    if (fileCount <= 0 || readCount < fileCount)
        return false;
    if (!std::ranges::all_of(checklist, [&](const QString& item) { return ticked(*this, item); }))
        return false;
    if (isCooling() || subject.mergeable != MergeableState::mergeable)
        return false;
    return checksState != CIState::failed;
}

QString GateRules::statusLine(const Calendar& calendar) const
{
    const bool allRead = fileCount > 0 && readCount >= fileCount;
    if (subject.finish) {
        QString line = subject.finish->merged ? u"Merged"_s : u"Closed without merging"_s;
        if (subject.finish->at)
            line += u" on "_s + shortMonthDay(*subject.finish->at, calendar);
        line += u". "_s;
        if (allRead)
            return line + u"You have read all of it."_s;
        return line + u"%1 of %2 files read."_s.arg(readCount).arg(fileCount);
    }
    const QString forge = forgeDisplayName(subject.provider);
    const QString shortHead = subject.headRefOid.left(7);
    if (fileCount == 0)
        return u"Nothing came back from "_s + forge + u" for this one."_s;
    if (subject.isDraft)
        return u"Still a draft. Read it now; merging waits until it is marked ready."_s;
    if (subject.mergeable == MergeableState::conflicting) {
        if (unpushed <= 0)
            return u"This conflicts with %1. Open in Code, then Update from %1 in the GIT tab to resolve it."_s.arg(
                subject.baseRefName);
        const QString commits = countedText(unpushed, u"commit", u"commits");
        return u"This computer has "_s + commits + u" on "_s + subject.headRefName + u" that "_s + forge +
               u" hasn't seen \u2014 your update from "_s + subject.baseRefName +
               u", if you resolved the conflicts. Push, and "_s + forge + u" checks the merge again."_s;
    }
    if (subject.mergeable == MergeableState::unknown)
        return forge + u" is still working out whether this merges."_s;
    if (checksState == CIState::failed) {
        const QString name = failingCheck ? *failingCheck + u" is failing"_s : u"A check is failing"_s;
        return name + u" at "_s + shortHead + u". Merge opens when the checks pass."_s;
    }
    const qint64 unread = fileCount - readCount;
    if (unread == 1)
        return u"One file still to read."_s;
    if (unread >= 2)
        return u"%1 files still to read."_s.arg(unread);
    const qint64 unticked = std::ranges::count_if(checklist, [&](const QString& item) { return !ticked(*this, item); });
    if (unticked == 1)
        return u"One checklist item left."_s;
    if (unticked >= 2)
        return u"%1 checklist items left."_s.arg(unticked);
    if (isCooling())
        return u"Too fresh \u2014 this one came in "_s + subject.ageText(now) + u" ago."_s;
    return u"Read recorded at "_s + shortHead + u". Merge is open."_s;
}

QString GateRules::coolingLine() const
{
    const QString age = subject.ageText(now);
    if (isCooling())
        return u"Opened "_s + age + u" ago. Merge opens at "_s + QString::number(coolingHours) +
               u" hours \u2014 you can read it now."_s;
    return u"Opened "_s + age + u" ago, past the "_s + QString::number(coolingHours) + u"-hour mark."_s;
}
