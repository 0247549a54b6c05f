#pragma once

#include "model/provider.h"
#include "web/web_engine_view.h"

#include <QStringList>
#include <QUrl>

// Which navigations a page of the in-app browser makes itself. Sign-ins are
// kept only for the forges' and the hosting site's web hosts: a page opened on
// one of them (over https) keeps its site data in the app's shared store and
// never follows its main frame out to another web site; every other page has
// a store of its own and goes where its links go. Other schemes never load in
// a page: a link the user clicked to one goes outside, through the question.
namespace LinkPolicy {

// Lower-case web hosts whose sign-ins are kept, with their subdomains.
const QStringList& signedInHosts();
// The forge's own among them.
QString forgeHost(Provider provider);

// An https address on one of the signed-in hosts or a subdomain of one.
bool isSignedInSite(const QUrl& url);

enum class SignIn { kept, none };

enum class Step {
    allow,
    // Refused without a word.
    cancel,
    // Refused in this page; the address opens in a fresh page of its own store.
    leave,
    // Refused in this page; the address is handed outside, as a link from a
    // page.
    outside,
};

Step step(const WebEngineView::Navigation& navigation, SignIn signIn);

} // namespace LinkPolicy
