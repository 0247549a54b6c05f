/*
 * Maps each check state to its summary text.
 */
#include "screenkit/ci_state_text.h"

QString checksText(CIState state)
{
    // There is no default, so compilers can warn about an unhandled state; a value outside the
    // enum gives a null string.
    switch (state) {
    case CIState::waiting:
        return QStringLiteral("Checks queued");
    case CIState::running:
        return QStringLiteral("Checks running");
    case CIState::passed:
        return QStringLiteral("Checks passing");
    case CIState::failed:
        return QStringLiteral("Checks failing");
    case CIState::skipped:
        return QStringLiteral("Checks skipped");
    }
    return {};
}
