#include "settings/agent_contact.h"
#include "settings/sync_status_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both lines that tell how long ago something was count in the singular for
// one and the plural from two, at every edge of a unit.
TEST(AgoText, CountsOneInTheSingularOnEveryLine)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 secondsAgo;
        QString synced;
        QString contact;
    } rows[] = {
        {59, u"Synced a moment ago."_s, u"just now"_s},
        {60, u"Synced a moment ago."_s, u"just now"_s},
        {90, u"Synced 1 minute ago."_s, u"1 minute ago"_s},
        {119, u"Synced 1 minute ago."_s, u"1 minute ago"_s},
        {120, u"Synced 2 minutes ago."_s, u"2 minutes ago"_s},
        {3599, u"Synced 59 minutes ago."_s, u"59 minutes ago"_s},
        {3600, u"Synced 1 hour ago."_s, u"1 hour ago"_s},
        {7199, u"Synced 1 hour ago."_s, u"1 hour ago"_s},
        {7200, u"Synced 2 hours ago."_s, u"2 hours ago"_s},
        {86400, u"Synced Mar 13."_s, u"1 day ago"_s},
        {2 * 86400, u"Synced Mar 12."_s, u"2 days ago"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.secondsAgo);
        const QDateTime then = now.addSecs(-row.secondsAgo);
        EXPECT_EQ(SyncStatusText::synced(then, now), row.synced);
        EXPECT_EQ(AgentContact::relativeText(then, now), row.contact);
    }
}

} // namespace
