#pragma once

#include "model/ci_state.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Calendar;
class PullRequestCache;
class ReviewRecord;
struct ClosedChange;

// The texts of the rows of a project's changes page.
namespace ChangeRowText {

// "feature → main · 2 days old".
QString branchLine(const PullRequestCache& request, const QDateTime& now);
// The checks of an open change as its row says them ("checks passing"); none
// for a text that names no check state.
std::optional<QString> checksLine(const std::optional<QString>& checksRaw);
// Whether a finished change was read here: a record made at its head with at
// least one file read.
bool wasReadHere(const ClosedChange& change, const ReviewRecord* record);
// "Merged Mar 5 · read 3 files at 1a2b3c4" or "Closed · not read here".
QString statusLine(const ClosedChange& change, const ReviewRecord* record, const Calendar& calendar);

} // namespace ChangeRowText
