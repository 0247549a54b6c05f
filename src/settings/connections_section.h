#pragma once

#include "settings/account_section.h"

#include <QHash>
#include <QWidget>

#include <functional>

class AppWide;
class ForgeAuth;

// What ties this computer to the forges: the device-flow sign-in of GitHub,
// then of GitLab, and a note on what the saved tokens stand for. A completed
// sign-in's fresh grant is taken off its controller at once, so it lingers
// nowhere; nothing here sends it on.
class ConnectionsSection : public QWidget {
    Q_OBJECT
public:
    ConnectionsSection(ForgeAuth& auth, AppWide& wide, AccountSection::Opener open = {}, QWidget* parent = nullptr);

    AccountSection& signIn(Provider provider) const { return *m_signIns.value(provider); }

private:
    QHash<Provider, AccountSection*> m_signIns;
};
