/*
 * Sends one HTTP request as a chain of callbacks: each step names the member function that takes
 * its result. Control goes from the token lookup to `send` and on to `firstAnswer`, which either
 * finishes or takes one detour through `renew` and `renewed` to a second `send`. Success leaves
 * through `finish` and failure through `fail`, and both report to `m_done`.
 */
#include "forge/authorized_request.h"

#include "forge/http_reply.h"

RecipeRun AuthorizedRequest::start(Recipe recipe, const QObject* context, Forge::Done<HTTPTransport::Response> done)
{
    return begin(&AuthorizedRequest::lookUpToken, std::move(recipe), context, std::move(done));
}

AuthorizedRequest::AuthorizedRequest(Recipe recipe, const QObject* context, Forge::Done<HTTPTransport::Response> done)
    : StepRecipe(context), m_recipe(std::move(recipe)), m_done(std::move(done))
{}

void AuthorizedRequest::lookUpToken()
{
    m_recipe.token(context(), next(&AuthorizedRequest::tokenFound));
}

void AuthorizedRequest::tokenFound(const TokenStore::Lookup& token)
{
    // A lookup can fail, or succeed and hold no token. Both stop here before anything is sent, and
    // `signedOut` keeps the keychain's message for the first case.
    if (!token || !*token) {
        const ClientError signedOut = ClientError::signedOut(token);
        return fail(m_recipe.forge ? signedOut.from(*m_recipe.forge) : signedOut);
    }
    send(**token, &AuthorizedRequest::firstAnswer);
}

void AuthorizedRequest::send(const QString& token,
                             void (AuthorizedRequest::*answered)(Forge::Result<HTTPTransport::Response>))
{
    // The request is built anew for each send, so the repeat carries the renewed token and not the
    // refused one.
    HTTPReply::send(m_recipe.transport, m_recipe.build(token), context(), next(answered));
}

void AuthorizedRequest::firstAnswer(Forge::Result<HTTPTransport::Response> answer)
{
    if (answer && answer->status == 401 && m_recipe.renewal)
        return renew();
    finish(std::move(answer));
}

void AuthorizedRequest::renew()
{
    m_recipe.renewal(context(), next(&AuthorizedRequest::renewed));
}

void AuthorizedRequest::renewed(Forge::Result<QString> fresh)
{
    if (!fresh)
        return fail(fresh.error());
    keep(*fresh);
    // The repeat answers to `finish` and not to `firstAnswer`, so a second 401 is judged like any
    // other status and cannot start another renewal.
    send(*fresh, &AuthorizedRequest::finish);
}

void AuthorizedRequest::keep(const QString& fresh)
{
    // The fresh token is kept even when the repeat fails; a refused save only
    // costs a renewal next time. The repeat does not wait for the keychain.
    if (m_recipe.store && m_recipe.forge)
        m_recipe.store->save(fresh, TokenStore::accessTokenAccount(*m_recipe.forge), context(),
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
