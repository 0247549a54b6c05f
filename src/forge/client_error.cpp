/*
 * Builds the errors of forge calls and turns each into the sentence a user reads. The factories
 * start from `of`, which sets the kind and leaves the other fields at their defaults, and then
 * fill in just the fields that `message` reads for that kind. An error speaks of the default
 * provider until `from` gives a copy that names another.
 */
#include "forge/client_error.h"

#include "forge/forge_app.h"
#include "platform/log.h"

#include <QLocale>

#include <cmath>

namespace {

// "2 seconds" for 1.5 and "3" for 2.5: halves round away from zero. A number
// too large for whole seconds is written as it is.
QString wholeSeconds(double seconds)
{
    const double rounded = std::round(seconds);
    // Rounding leaves NaN and infinity as they are, and converting those or a value beyond the
    // integer's range to `qint64` would be undefined. The bound of 1e15 lies well within that
    // range.
    if (!std::isfinite(rounded) || std::abs(rounded) >= 1e15)
        return QString::number(seconds);
    return QString::number(qint64(rounded));
}

} // namespace

QString ClientError::unreadableAnswer(const QString& forge)
{
    return forge + QStringLiteral(" replied with something unreadable. Trying again is usually enough.");
}

ClientError ClientError::rateLimited(std::optional<QDateTime> resetAt)
{
    ClientError error = of(Kind::rateLimited);
    error.resetAt = std::move(resetAt);
    return error;
}

ClientError ClientError::secondaryRateLimited(double retryAfter)
{
    ClientError error = of(Kind::secondaryRateLimited);
    error.retryAfter = retryAfter;
    return error;
}

ClientError ClientError::http(int status, std::optional<QString> body)
{
    ClientError error = of(Kind::http);
    error.status = status;
    error.body = std::move(body);
    return error;
}

ClientError ClientError::graphQL(QList<GraphQLError> errors)
{
    ClientError error = of(Kind::graphQL);
    error.errors = std::move(errors);
    return error;
}

ClientError ClientError::of(Kind kind)
{
    ClientError error;
    error.kind = kind;
    return error;
}

ClientError ClientError::signedOut(const std::expected<std::optional<QString>, KeychainError>& token)
{
    ClientError error = of(Kind::notAuthenticated);
    // Only a failed lookup fills `detail`. When nobody is signed in it stays empty, and `message`
    // then falls back to the plain "not connected" sentence.
    if (!token)
        error.detail =
            QStringLiteral("Tavrin could not read the saved sign-in from the keyring. ") + token.error().message();
    return error;
}

ClientError ClientError::undecodable(QString detail)
{
    // What was wrong with the answer helps whoever reads the log, not the
    // user, who can only try again.
    qCWarning(lcGithub).noquote() << "A forge's answer could not be read:" << detail;
    ClientError error = of(Kind::undecodable);
    error.detail = std::move(detail);
    return error;
}

ClientError ClientError::undecodable(const JsonReader::Error& error)
{
    return undecodable(QStringLiteral("the answer is ") + error.message());
}

ClientError ClientError::transport(TransportError transportError)
{
    ClientError error = of(Kind::transport);
    error.transportError = std::move(transportError);
    return error;
}

ClientError ClientError::from(Provider forge) const
{
    // Works on a copy, so the error it is called on keeps its own provider.
    ClientError error = *this;
    error.provider = forge;
    return error;
}

ClientError ClientError::renewalRefused(int status, std::optional<QString> body)
{
    // Borrows the status and body from `http` and then changes the kind, which selects a different
    // sentence in `message`.
    ClientError error = http(status, std::move(body));
    error.kind = Kind::renewalRefused;
    return error;
}

QString ClientError::message() const
{
    const QString forge = forgeDisplayName(provider);
    switch (kind) {
    case Kind::rateLimited: {
        const QString spent = forge + QStringLiteral("'s hourly read budget is spent.");
        // The reset time is optional, and without it the sentence stops after the spent budget
        // instead of naming a time.
        if (!resetAt)
            return spent;
        // The reset time is shown in the user's time zone and locale, as a time of day without a
        // date.
        const QString time = QLocale().toString(resetAt->toLocalTime().time(), QLocale::ShortFormat);
        return spent + QStringLiteral(" It comes back at ") + time + u'.';
    }
    case Kind::secondaryRateLimited:
        return forge + QStringLiteral(" asked for a pause of ") + wholeSeconds(retryAfter) +
               QStringLiteral(" seconds before the next write.");
    case Kind::http: {
        // Status 0 carries a refusal of Tavrin's own, made before anything was
        // sent: saying the forge replied would name the wrong speaker.
        if (status == 0 && body)
            return *body;
        const QString replied = forge + QStringLiteral(" replied ") + QString::number(status) + u'.';
        // Status 404 with the body "Not Found" ends in "replied 404. Not Found"; without a body
        // the sentence stops after the number.
        return body ? replied + u' ' + *body : replied;
    }
    case Kind::graphQL:
        // Only the first of several errors is shown; the others stay available in `errors`.
        return errors.isEmpty() ? forge + QStringLiteral(" could not answer that query.") : errors.front().message;
    case Kind::notAuthenticated:
        // `detail` holds a keychain failure here, which tells the user more than being told to
        // connect.
        if (!detail.isEmpty())
            return detail;
        return QStringLiteral("Tavrin is not connected to ") + forge + QStringLiteral(" yet.");
    case Kind::unauthorized:
        return forge + QStringLiteral(" rejected the saved token. Connecting again will replace it.");
    case Kind::offline:
        return QStringLiteral("No connection — Tavrin is showing what it last read.");
    case Kind::undecodable:
        return unreadableAnswer(forge);
    case Kind::transport:
        return transportError.message();
    case Kind::renewalRefused: {
        // Names GitLab outright, whatever `provider` says, since this kind is about renewing a
        // GitLab token.
        const QString refused = QStringLiteral("Tavrin's account refused to renew the GitLab sign-in (status ") +
                                QString::number(status) + QStringLiteral(").");
        return body ? refused + u' ' + *body : refused;
    }
    }
    // The switch has no default case, so a compiler can warn when a new kind is left out; such a
    // kind would end here with an empty sentence.
    return {};
}
