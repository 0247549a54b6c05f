/*
 * Builds row texts from cached requests, raw check states and reading records. statusLine leans on
 * wasReadHere twice over: to choose its ending and to know that the record may be dereferenced.
 */
#include "project/change_row_text.h"

#include "forge/closed_change.h"
#include "model/pull_request_cache.h"
#include "model/raw_text_enum.h"
#include "model/review_record.h"
#include "model/short_month_day.h"
#include "screenkit/ci_state_text.h"

namespace ChangeRowText {

QString branchLine(const PullRequestCache& request, const QDateTime& now)
{
    // This arg() fills the three places in one pass, so a branch name that contains "%2" stays as
    // it is.
    return QStringLiteral("%1 \u2192 %2 \u00B7 %3 old")
        .arg(request.headRefName(), request.baseRefName(), request.ageText(now));
}

std::optional<QString> checksLine(const std::optional<QString>& checksRaw)
{
    const std::optional<CIState> state = checksRaw ? fromRawText<CIState>(*checksRaw) : std::nullopt;
    if (!state)
        return std::nullopt;
    return checksText(*state).toLower();
}

bool wasReadHere(const ClosedChange& change, const ReviewRecord* record)
{
    // The null test must come first. A record made at an earlier head does not count, even with
    // files read.
    return record && record->headRefOid() == change.headRefOid && !record->readFileIDs().isEmpty();
}

QString statusLine(const ClosedChange& change, const ReviewRecord* record, const Calendar& calendar)
{
    QString line = change.wasMerged ? QStringLiteral("Merged") : QStringLiteral("Closed");
    if (change.finishedAt)
        line += u' ' + shortMonthDay(*change.finishedAt, calendar);
    if (!wasReadHere(change, record))
        return line + QStringLiteral(" \u00B7 not read here");
    // The record is not null here and has at least one file: 1 gives "1 file", 3 gives "3 files".
    const qsizetype files = record->readFileIDs().size();
    return line + QStringLiteral(" \u00B7 read ") +
           (files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files)) + QStringLiteral(" at ") +
           change.headRefOid.left(7);
}

} // namespace ChangeRowText
