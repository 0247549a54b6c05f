#include "lsp/language_trust.h"

#include "lsp/language_trust_changes.h"
#include "platform/defaults.h"
#include "platform/json_writer.h"
#include "platform/signed_grants.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// The answers in `data`, or nothing when it is missing or of another shape.
std::optional<QJsonObject> answersIn(const std::optional<QByteArray>& data)
{
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject answers = document.object();
    for (auto member = answers.constBegin(); member != answers.constEnd(); ++member) {
        if (!member.value().isBool())
            return std::nullopt;
    }
    return answers;
}

} // namespace

void LanguageTrust::whenAnswered(const QObject* context, std::function<void()> then) const
{
    QObject::connect(m_grants, &SignedGrants::keyAnswered, context, std::move(then));
}

LanguageTrust::Answer LanguageTrust::answer(const QString& repository) const
{
    if (m_grants->waitsForKeychain())
        return Answer::waiting;
    const std::optional<QJsonObject> answers = answersIn(m_grants->read(*m_defaults, key, signatureKey));
    if (!answers || !answers->contains(repository))
        return Answer::undecided;
    return answers->value(repository).toBool() ? Answer::allowed : Answer::refused;
}

RepositoryTrust LanguageTrust::trust(const QString& repository) const
{
    return answer(repository) == Answer::allowed ? RepositoryTrust::trusted : RepositoryTrust::notTrusted;
}

std::expected<void, KeychainError> LanguageTrust::set(Answer answer, const QString& repository) const
{
    const std::expected<void, KeychainError> written =
        m_grants->write(*m_defaults, key, signatureKey, [answer, repository](const std::optional<QByteArray>& trusted) {
            QJsonObject answers = answersIn(trusted).value_or(QJsonObject());
            switch (answer) {
            case Answer::undecided:
            case Answer::waiting:
                answers.remove(repository);
                break;
            case Answer::allowed:
                answers.insert(repository, true);
                break;
            case Answer::refused:
                answers.insert(repository, false);
                break;
            }
            // An object of booleans always has a JSON text. A failure to sign
            // leaves every repository undecided, which is what the windows show.
            return JsonWriter::write(answers).value_or(QByteArray("{}"));
        });
    Q_EMIT LanguageTrustChanges::shared().changed(m_defaults, repository);
    return written;
}
