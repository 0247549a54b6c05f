#include "forge/authorized_request.h"

#include "forge/http_reply.h"

void AuthorizedRequest::start(Recipe recipe, const QObject* context, Forge::Done<HTTPTransport::Response> done)
{
    std::shared_ptr<AuthorizedRequest>(new AuthorizedRequest(std::move(recipe), context, std::move(done)))
        ->lookUpToken();
}

AuthorizedRequest::AuthorizedRequest(Recipe recipe, const QObject* context, Forge::Done<HTTPTransport::Response> done)
    : m_recipe(std::move(recipe)), m_context(context), m_done(std::move(done))
{}

void AuthorizedRequest::lookUpToken()
{
    m_recipe.token(m_context, [self = shared_from_this()](const TokenStore::Lookup& token) {
        if (!self->m_context)
            return;
        if (!token || !*token) {
            const ClientError signedOut = ClientError::signedOut(token);
            return self->fail(self->m_recipe.forge ? signedOut.from(*self->m_recipe.forge) : signedOut);
        }
        self->send(**token, &AuthorizedRequest::firstAnswer);
    });
}

void AuthorizedRequest::send(const QString& token,
                             void (AuthorizedRequest::*answered)(Forge::Result<HTTPTransport::Response>))
{
    HTTPReply::send(m_recipe.transport, m_recipe.build(token), m_context,
                    [self = shared_from_this(), answered](Forge::Result<HTTPTransport::Response> answer) {
                        if (self->m_context)
                            (self.get()->*answered)(std::move(answer));
                    });
}

void AuthorizedRequest::firstAnswer(Forge::Result<HTTPTransport::Response> answer)
{
    if (answer && answer->status == 401 && m_recipe.renewal && *m_recipe.renewal)
        return renew();
    finish(std::move(answer));
}

void AuthorizedRequest::renew()
{
    (*m_recipe.renewal)(m_context, [self = shared_from_this()](Forge::Result<QString> fresh) {
        if (!self->m_context)
            return;
        if (!fresh)
            return self->fail(fresh.error());
        self->keep(*fresh);
        self->send(*fresh, &AuthorizedRequest::finish);
    });
}

void AuthorizedRequest::keep(const QString& fresh)
{
    // The fresh token is kept even when the repeat fails; a refused save only
    // costs a renewal next time. The repeat does not wait for the keychain.
    if (m_recipe.store && m_recipe.forge)
        m_recipe.store->save(fresh, TokenStore::accessTokenAccount(*m_recipe.forge), m_context,
                             [](const std::expected<void, KeychainError>&) {});
}

void AuthorizedRequest::finish(Forge::Result<HTTPTransport::Response> answer)
{
    if (!answer)
        return fail(answer.error());
    if (const Forge::Result<void> status = m_recipe.judge(*answer); !status)
        return fail(status.error());
    m_done(std::move(*answer));
}

void AuthorizedRequest::fail(const ClientError& error)
{
    m_done(std::unexpected(error));
}
