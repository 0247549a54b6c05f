#pragma once

#include "model/provider.h"

#include <QString>
#include <QUrl>

class Defaults;

// One forge's OAuth application: who the app is to that forge and where its
// device-flow sign-in asks for codes and tokens.
struct ForgeApp {
    Provider provider = Provider::github;
    QString clientID;
    // May be empty; it is sent all the same.
    QString scope;
    QUrl deviceCodeURL;
    QUrl accessTokenURL;
    // Where the registration is managed; ends a sentence of the sign-in's errors.
    QString registrationHint;

    // The provider's application from the settings: GitHub's web address or the
    // GitLab base address, and the client id, each the built-in value when the
    // setting is absent or unusable.
    static ForgeApp of(Provider provider, const Defaults& defaults);
};

// "GitHub" or "GitLab", as texts that name a forge say it.
QString forgeDisplayName(Provider provider);
