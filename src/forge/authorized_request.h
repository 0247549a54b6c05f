#pragma once

#include "forge/forge.h"
#include "forge/token_store.h"
#include "model/provider.h"
#include "platform/http_transport.h"
#include "platform/step_recipe.h"

#include <QString>

#include <functional>
#include <optional>

// One request sent with a forge's token, as a recipe of named steps: look the
// token up, send, and on a 401 with a renewal at hand, renew the token, keep
// it and send once more; every answer is judged by the forge's rule for
// statuses. It runs as a `StepRecipe`: a context destroyed or a request
// cancelled mid-way ends it without an answer, whatever a step answers later.
class AuthorizedRequest : public StepRecipe<AuthorizedRequest> {
public:
    using Build = std::function<HTTPTransport::Request(const QString& token)>;
    using Judge = std::function<Forge::Result<void>(const HTTPTransport::Response& response)>;
    // Gives a fresh token for one that the forge refused.
    using Renewal = std::function<void(const QObject* context, Forge::Done<QString> done)>;

    struct Recipe {
        HTTPTransport& transport;
        TokenStore::Source token;
        Build build;
        Judge judge;
        // The forge a missing sign-in is named for; none names no forge.
        std::optional<Provider> forge;
        // Met by a 401; without one, a 401 is judged as it came.
        Renewal renewal;
        // Keeps a renewed token for the forge's later requests.
        std::optional<TokenStore> store;
    };

    // Gives the answer that passed the judge, or the first failure.
    [[nodiscard]] static RecipeRun start(Recipe recipe, const QObject* context,
                                         Forge::Done<HTTPTransport::Response> done);

private:
    friend StepRecipe;

    AuthorizedRequest(Recipe recipe, const QObject* context, Forge::Done<HTTPTransport::Response> done);

    void lookUpToken();
    void tokenFound(const TokenStore::Lookup& token);
    void send(const QString& token, void (AuthorizedRequest::*answered)(Forge::Result<HTTPTransport::Response>));
    void firstAnswer(Forge::Result<HTTPTransport::Response> answer);
    void renew();
    void renewed(Forge::Result<QString> fresh);
    void keep(const QString& fresh);
    void finish(Forge::Result<HTTPTransport::Response> answer);
    void fail(const ClientError& error);

    Recipe m_recipe;
    Forge::Done<HTTPTransport::Response> m_done;
};
