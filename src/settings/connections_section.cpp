#include "settings/connections_section.h"

#include "forge/forge_app.h"
#include "forge/forge_auth.h"
#include "settings/forge_page.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/hairline.h"

#include <QVBoxLayout>

ConnectionsSection::ConnectionsSection(ForgeAuth& auth, AppWide& wide, AccountSection::Opener open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("connections-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    for (const Provider provider : {Provider::github, Provider::gitlab}) {
        auto* block = new QWidget;
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(14);
        blockColumn->addWidget(new SectionHeading(forgeDisplayName(provider).toUpper()));
        auto* signIn = new AccountSection(
            auth, provider, wide, [&auth, provider] { auth.controller(provider).takeFreshGrant(); }, open);
        blockColumn->addWidget(signIn);
        m_signIns.insert(provider, signIn);
        column->addWidget(block);
        column->addWidget(new Hairline(true));
    }
    column->addWidget(SettingsText::note(QStringLiteral(
        "One app per provider, Tavrin's. The token in the keyring is this computer acting as you through it \u2014 "
        "reading and, when you say so, merging. What Tavrin holds is what its scanner reads with. Disconnecting one "
        "leaves the other.")));
}
