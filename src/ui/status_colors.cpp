#include "ui/status_colors.h"

namespace {

QColor pick(Theme theme, QRgb dark, QRgb light)
{
    return QColor(theme == Theme::dark ? dark : light);
}

} // namespace

QColor color(Stage stage, Theme theme, const Palette& palette)
{
    switch (stage) {
    case Stage::idea:
        return pick(theme, 0x98A5DE, 0x4A58A0);
    case Stage::planning:
        return pick(theme, 0xE8A020, 0x895B05);
    case Stage::building:
        return pick(theme, 0x00BDBD, 0x00706F);
    case Stage::ongoing:
        return pick(theme, 0x63C486, 0x2A6647);
    case Stage::done:
        return palette.done;
    }
    return palette.done;
}

QColor color(Priority priority, Theme theme, const Palette& palette)
{
    switch (priority) {
    case Priority::high:
        return pick(theme, 0xF18C79, 0xA83A22);
    case Priority::medium:
        return palette.accent;
    case Priority::low:
        return pick(theme, 0x85B0AF, 0x4C6F68);
    }
    return palette.accent;
}

QColor color(NextKind kind, Theme theme, const Palette& palette)
{
    switch (kind) {
    case NextKind::doIt:
    case NextKind::review:
    case NextKind::upgrade:
        return palette.accent;
    case NextKind::decide:
        return pick(theme, 0xAAB5E5, 0x4A58A0);
    case NextKind::dated:
    case NextKind::blocked:
        return pick(theme, 0xE8A020, 0x8E5E06);
    }
    return palette.accent;
}

QColor color(DueUrgency urgency, Theme theme, const Palette& palette)
{
    switch (urgency) {
    case DueUrgency::normal:
        return palette.ink;
    case DueUrgency::soon:
        return pick(theme, 0xE8A020, 0x8A5F06);
    case DueUrgency::today:
    case DueUrgency::overdue:
        return pick(theme, 0xF18C79, 0xA83A22);
    }
    return palette.ink;
}

QColor color(CIState state, Theme theme, const Palette& palette)
{
    switch (state) {
    case CIState::waiting:
    case CIState::running:
        return themeAmber(theme);
    case CIState::passed:
        return themeGreen(theme);
    case CIState::failed:
        return themeRed(theme);
    case CIState::skipped:
        return palette.dim;
    }
    return palette.dim;
}

QColor color(SyntaxKind kind, Theme theme)
{
    switch (kind) {
    case SyntaxKind::keyword:
        return pick(theme, 0xC3A6FF, 0x6A3FB8);
    case SyntaxKind::string:
        return pick(theme, 0xF0A87C, 0x974316);
    case SyntaxKind::comment:
        return pick(theme, 0x7A9E9C, 0x3F5D57);
    case SyntaxKind::number:
        return pick(theme, 0xA8D877, 0x2F5A00);
    case SyntaxKind::type:
        return pick(theme, 0x5FD4BE, 0x0A6656);
    case SyntaxKind::function:
        return pick(theme, 0xE6D98A, 0x6B5800);
    case SyntaxKind::property:
        return pick(theme, 0x9CDCFE, 0x15598A);
    case SyntaxKind::constant:
        return pick(theme, 0xF59AC4, 0xA62B66);
    case SyntaxKind::tag:
        return pick(theme, 0x7FA8FF, 0x2348B0);
    }
    return pick(theme, 0xF2FBFA, 0x0D2B28);
}

QColor themeGreen(Theme theme)
{
    return pick(theme, 0x7CD992, 0x23692F);
}

QColor themeRed(Theme theme)
{
    return pick(theme, 0xF18C79, 0x9C3620);
}

QColor themeAmber(Theme theme)
{
    return pick(theme, 0xE8A020, 0x8A5F06);
}

QColor diskChangeAmber()
{
    return themeAmber(Theme::dark);
}

QColor addedLineBackground(Theme theme, Tint tint)
{
    return tint == Tint::tavrin ? pick(theme, 0x072A26, 0xCBDDD0) : pick(theme, 0x232927, 0xD9E1DD);
}

QColor removedLineBackground(Theme theme, Tint tint)
{
    return tint == Tint::tavrin ? pick(theme, 0x1D1D1A, 0xD0D1C7) : pick(theme, 0x2E2523, 0xEAD9D5);
}
