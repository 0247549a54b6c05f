/*
 * Words a refusal as one sentence that quotes the refused text and names its registry.
 */
#include "stack/stack_error.h"

QString StackError::message() const
{
    // Both values go into one arg() call, so a "%2" within the refused text is left as it stands.
    switch (kind) {
    case Kind::refusedName:
        return QStringLiteral("“%1” isn't a %2 package name, so no command line is written for it.")
            .arg(text, registry);
    case Kind::refusedVersion:
        return QStringLiteral("“%1” isn't a version to hand to %2, so no command line is written for it.")
            .arg(text, registry);
    }
    return {};
}
