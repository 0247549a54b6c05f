#include "account/supabase_error.h"

#include "platform/json_reader.h"

std::optional<QString> SupabaseError::readableMessage(const std::optional<QString>& message)
{
    if (!message || message->isEmpty())
        return std::nullopt;
    const QJsonObject record = JsonReader::object(message->toUtf8()).value_or(QJsonObject());
    for (const char* key : {"message", "msg", "error_description", "error"}) {
        const QJsonValue value = record.value(QLatin1StringView(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    return message;
}

QString SupabaseError::logText() const
{
    return view.isEmpty() ? errorDescription() : view + QStringLiteral(": ") + errorDescription();
}

QString SupabaseError::errorDescription() const
{
    switch (kind) {
    case Kind::notConfigured:
        return QStringLiteral("No Supabase project is set, so there is nowhere to sync to.");
    case Kind::notSignedIn:
        return QStringLiteral("Sign in to sync — Settings, then the Account tab.");
    case Kind::noSession:
        return QStringLiteral("Supabase accepted that but sent no session back.");
    case Kind::needsCode:
        return QStringLiteral("Enter the 6-digit code from your authenticator app to finish signing in.");
    case Kind::codeRejected:
        return QStringLiteral("That code didn't work. Try the one your app shows now.");
    case Kind::transport:
        return transport.message();
    case Kind::unreadable:
        return describeReadFailure(read);
    case Kind::keychain:
        return keychain ? keychain->message() : QString();
    case Kind::account:
        return account ? account->errorDescription() : QString();
    case Kind::store:
        return message.value_or(QString());
    case Kind::rejected:
        break;
    }
    const std::optional<QString> readable = readableMessage(message);
    if (status == 429)
        return QStringLiteral("Too many attempts. Waiting a minute is the fix.");
    if (status == 422)
        return readable.value_or(QStringLiteral("Supabase would not accept that email or password."));
    if (status == 400 && message && message->contains(QStringLiteral("credentials"), Qt::CaseInsensitive))
        return QStringLiteral("That email and password do not match an account.");
    return QStringLiteral("Supabase replied %1").arg(status)
           + (readable ? QStringLiteral(": ") + *readable : QStringLiteral("."));
}

bool SupabaseError::isDuplicate() const
{
    return kind == Kind::rejected && (status == 409 || message.value_or(QString()).contains(QStringLiteral("\"23505\"")));
}
