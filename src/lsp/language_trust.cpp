#include "lsp/language_trust.h"

#include "lsp/language_trust_changes.h"
#include "platform/defaults.h"
#include "platform/json_writer.h"
#include "platform/signed_grants.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// The stored answers, or nothing when the value is missing, not signed or of
// another shape.
std::optional<QJsonObject> storedAnswers(const Defaults& defaults, SignedGrants& grants)
{
    const std::optional<QByteArray> data = grants.read(defaults, LanguageTrust::key, LanguageTrust::signatureKey);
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

LanguageTrust::Answer LanguageTrust::answer(const QString& repository) const
{
    const std::optional<QJsonObject> answers = storedAnswers(*m_defaults, *m_grants);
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
    QJsonObject answers = storedAnswers(*m_defaults, *m_grants).value_or(QJsonObject());
    switch (answer) {
    case Answer::undecided:
        answers.remove(repository);
        break;
    case Answer::allowed:
        answers.insert(repository, true);
        break;
    case Answer::refused:
        answers.insert(repository, false);
        break;
    }
    // An object of booleans always has a JSON text. A failure to sign leaves
    // every repository undecided, which is what the windows show.
    const std::expected<void, KeychainError> written =
        m_grants->write(*m_defaults, key, signatureKey, JsonWriter::write(answers).value_or(QByteArray("{}")));
    Q_EMIT LanguageTrustChanges::shared().changed(m_defaults, repository);
    return written;
}
