/*
 * Turns a failure's kind into the sentence the user reads, adding the status and detail for the
 * kinds that carry them.
 */
#include "bench/contact_error.h"

QString ContactError::message() const
{
    switch (kind) {
    case Kind::rateLimited:
        return QStringLiteral("Tavrin takes three messages every ten minutes. Try again in a few minutes.");
    case Kind::needsCode:
        return QStringLiteral("Enter the 6-digit code from your authenticator app to finish signing in.");
    case Kind::rejectedToken:
        return QStringLiteral("Tavrin would not accept the sign-in. If it was deployed before the bearer-token "
                              "change, it only reads cookies.");
    case Kind::rejected:
        // An empty detail counts as none, so a 500 reads "replied 500." and not "replied 500: ".
        // The status is filled in first and the detail last, so a "%1" inside the service's text
        // is left as it is.
        if (detail && !detail->isEmpty())
            return QStringLiteral("Supabase replied %1: %2").arg(status).arg(*detail);
        return QStringLiteral("Supabase replied %1.").arg(status);
    case Kind::offline:
        return QStringLiteral("No connection: Tavrin could not reach its service. Check that this computer is online, "
                              "then try again.");
    case Kind::noAnswer:
        return QStringLiteral("Tavrin's service did not answer. Try again in a few minutes.");
    case Kind::refused:
        return QStringLiteral("Tavrin's service refused the connection. Try again in a few minutes.");
    case Kind::transport:
        // The detail is the whole message here, not an addition to one.
        return detail.value_or(QStringLiteral("The request did not complete."));
    }
    return {};
}
