#include "sync_account.h"

#include "platform/uuid_text.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

SyncAccount::SyncAccount(Serving serving)
    : SeededAccount([](AccountStandIn&, const QByteArray&) { return true; }, serving)
{
    if (!auth)
        return;
    handle = CloudStore::Handle{
        .auth = auth.get(), .transport = &transport, .downloadsFiles = CloudStore::DownloadsFiles::no};
    using Token = std::expected<QString, SupabaseError>;
    const auto bearer = answerOf<Token>([this](const QObject* context, std::function<void(Token)> done) {
        auth->bearerToken(context, std::move(done));
    });
    const std::optional<QUuid> id = auth->userID() ? parseUuid(*auth->userID()) : std::nullopt;
    // The outer value is empty when no answer came, the inner one when it was an error, so the
    // outer must be tested first.
    if (!bearer || !*bearer || !id) {
        failure = u"the account never signed in"_s;
        return;
    }
    token = **bearer;
    user = *id;
}

bool SyncAccount::emptyAccount()
{
    for (const auto& [table, order] : syncedTables)
        if (!standIn->database().value("delete from tavrbench." + table.toLatin1()))
            return false;
    return true;
}

std::optional<QString> SyncAccount::round(ModelContext& bench, CloudStore::Marks& roundMarks)
{
    using Answer = std::expected<CloudStore::Result, CloudStore::SyncError>;
    const auto answer = answerOf<Answer>([&](const QObject* context, std::function<void(Answer)> done) {
        CloudStore::sync(handle, bench, roundMarks, CloudStore::Policy{}, QDateTime::currentDateTimeUtc(), device,
                         context, std::move(done));
    });
    if (!answer)
        return u"the round never ended"_s;
    if (!*answer)
        return answer->error().errorDescription();
    // Marks move on only after success, so a failed round leaves the caller's as they were.
    roundMarks = (*answer)->marks;
    return std::nullopt;
}

// Returns the pointer by reference: a caller may reset it, and the next call builds a new account.
std::unique_ptr<SyncAccount>& SyncAccount::shared()
{
    static std::unique_ptr<SyncAccount> account;
    if (!account)
        account = std::make_unique<SyncAccount>();
    return account;
}
