/*
 * Pins the text a week drag carries, in both directions: an id, optionally followed by a bar and a
 * count of seconds from the start of 2001 in UTC. Writing is checked with a newly made task and
 * reading with a fixed id. The reader accepts forms the writer does not produce, such as lower
 * case and fractions, so the two tables are not mirror images.
 */
#include "tasks/week_drag.h"

#include "model/project_task.h"
#include "platform/reference_date.h"

#include <gtest/gtest.h>

namespace {

const QUuid id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QString upper = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

TEST(WeekDrag, APayloadIsTheUpperCaseIdAndTheLeftDaysWholeSecondsSince2001)
{
    ProjectTask task(QStringLiteral("t"), QString(), TaskColumn::todo, Priority::medium, NextKind::doIt, std::nullopt,
                     QDateTime::currentDateTimeUtc(), 1);
    // QUuid prints its digits in lower case, hence the conversion before comparing.
    const QString own = task.id().toString(QUuid::WithoutBraces).toUpper();
    // 9 March 2026 is 9198 days after the reference date, and 9198 times 86400 is 794707200. Half
    // a second before the reference is -0.5 and must give 0, where rounding down would give -1;
    // 1.5 gives 1. Without a day there is no bar either.
    const struct {
        std::optional<QDateTime> day;
        QString suffix;
    } rows[] = {
        {std::nullopt, QString()},
        {QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), QStringLiteral("|0")},
        {QDateTime(QDate(2026, 3, 9), QTime(0, 0), Qt::UTC), QStringLiteral("|794707200")},
        {QDateTime(QDate(2000, 12, 31), QTime(0, 0), Qt::UTC), QStringLiteral("|-86400")},
        // Toward zero on both sides of the reference date.
        {QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 500), Qt::UTC), QStringLiteral("|0")},
        {QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC), QStringLiteral("|1")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WeekDrag::payload(task, row.day), own + row.suffix);
}

TEST(WeekDrag, ReadingAPayloadGivesTheIdAndDayOrNothingAtAll)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Empty parts around a bar are ignored, so a leading or trailing bar still yields the id, but
    // a bar alone has none to yield. A day that cannot be read rejects the whole text, not just
    // the day. Braces are refused although QUuid itself would parse them.
    const struct {
        QString text;
        std::optional<WeekDrag::Parsed> parsed;
    } rows[] = {
        {upper, WeekDrag::Parsed{id, std::nullopt}},
        {upper.toLower(), WeekDrag::Parsed{id, std::nullopt}},
        {upper + QStringLiteral("|"), WeekDrag::Parsed{id, std::nullopt}},
        {QStringLiteral("|") + upper, WeekDrag::Parsed{id, std::nullopt}},
        {upper + QStringLiteral("|86400"), WeekDrag::Parsed{id, reference.addDays(1)}},
        {upper + QStringLiteral("|-86400"), WeekDrag::Parsed{id, reference.addDays(-1)}},
        {upper + QStringLiteral("|1.5"), WeekDrag::Parsed{id, reference.addMSecs(1500)}},
        {upper + QStringLiteral("|1e3"), WeekDrag::Parsed{id, reference.addSecs(1000)}},
        {upper + QStringLiteral("|Monday"), std::nullopt},
        {upper + QStringLiteral("| 5"), std::nullopt},
        {upper + QStringLiteral("|5|6"), std::nullopt},
        {QStringLiteral("not-a-uuid|5"), std::nullopt},
        {QStringLiteral("{") + upper + QStringLiteral("}"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("|"), std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WeekDrag::parse(row.text), row.parsed) << row.text.toStdString();
}

} // namespace
