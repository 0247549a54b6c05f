#pragma once

#include "model/raw_text_enum.h"

#include <array>

// What kind of next step a task is.
enum class NextKind { doIt, decide, dated, blocked, review, upgrade };

template <> struct RawTexts<NextKind> {
    static constexpr auto cases = std::to_array<RawTextCase<NextKind>>({
        {NextKind::doIt, "do"},
        {NextKind::decide, "decide"},
        {NextKind::dated, "dated"},
        {NextKind::blocked, "blocked"},
        {NextKind::review, "review"},
        {NextKind::upgrade, "upgrade"},
    });
};

QString label(NextKind kind);
QString glyph(NextKind kind);
// Waiting kinds show their glyph before the task on cards and in the week plan.
bool isWaiting(NextKind kind);
