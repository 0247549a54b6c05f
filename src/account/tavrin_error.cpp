/*
 * Gives each kind of refusal its sentence; only `nameTaken` uses the other two fields.
 */
#include "account/tavrin_error.h"

QString TavrinError::errorDescription() const
{
    switch (kind) {
    case Kind::nameTaken:
        // Both values go into one `arg` call, so a "%2" inside the name is not replaced in turn.
        return QStringLiteral("Tavrin already has a project called %1, backed by %2. Two repositories cannot share a "
                              "short name there.")
            .arg(name, by);
    case Kind::rejectedToken:
        return QStringLiteral("Tavrin would not accept the sign-in. If it was deployed before the bearer-token "
                              "change, it only reads cookies.");
    case Kind::scanRateLimited:
        return QStringLiteral("Tavrin is rate-limiting scans. Try again in a few minutes.");
    case Kind::scanFailed:
        return QStringLiteral("Scan failed. Check that your accounts are still connected.");
    case Kind::contactRateLimited:
        return QStringLiteral("Tavrin takes three messages every ten minutes. Try again in a few minutes.");
    }
    // Reached only by a value outside the enum.
    return {};
}
