#include "screenkit/verdict_pill.h"

#include "stack/stack_color.h"

using namespace Qt::StringLiterals;

VerdictPill::VerdictPill(UpgradeState state, qint64 planLength, QWidget* parent)
    : EligibilityPill(content(state, planLength), parent)
{}

// The bundled icon set has no glyph at the code points the paid set uses for
// a blocked upgrade and for one nobody could judge (U+E3DB, U+E3DD), so those
// two draw its route and question glyphs instead of an empty box.
EligibilityPill::Content VerdictPill::content(UpgradeState state, qint64 planLength)
{
    switch (state) {
    case UpgradeState::clear:
        return {QString(QChar(0xF00C)), u"ready"_s, StackColor::stackGreen};
    case UpgradeState::blockedWithPath:
        return {QString(QChar(0xF4D7)), planLength < 2 ? u"blocked"_s : QString::number(planLength) + u" steps"_s,
                StackColor::stackOrange};
    case UpgradeState::blockedNoPath:
        return {QString(QChar(0xF05E)), u"no path"_s, StackColor::stackRed};
    case UpgradeState::unknown:
        return {QString(QChar(0xF059)), u"manual check"_s, StackColor::stackMist};
    }
    return {};
}

#include "moc_verdict_pill.cpp"
