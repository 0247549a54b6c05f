#include "stackview/signed_out_stack.h"

#include "account/supabase_auth.h"
#include "stackview/centred_lines.h"
#include "ui/gs_font.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct PhaseTexts {
    QString title;
    QString message;
    QString help;
    QString name;
};

PhaseTexts textsFor(SupabaseAuth::Phase::Kind phase)
{
    if (phase == SupabaseAuth::Phase::Kind::needsCode)
        return {u"Waiting for your code"_s,
                u"Enter the 6-digit code from your authenticator app in Settings, then Account. Your packages, "
                u"projects and services are here once it's in."_s,
                u"Enter your code — Settings, then Account"_s, u"Enter your code"_s};
    return {u"Signed out of Tavrin"_s,
            u"Stack reads your packages, projects and services from your Tavrin account. Nothing is lost — sign in "
            u"and they are here."_s,
            u"Sign in — Settings, then Account"_s, u"Sign in"_s};
}

} // namespace

SignedOutStack::SignedOutStack(SupabaseAuth& account, std::function<void()> openSettings, QWidget* parent)
    : KitWidget(parent), m_account(account),
      m_title(new StyledLabel({}, GSFont::bodyCompact, StyledLabel::role(&Palette::ink2), this)),
      m_message(new StyledLabel({}, GSFont::small, StyledLabel::role(&Palette::dim), this)),
      m_key(new OutlineButton(QString(), GSFont::buttonSmall, 12, 5, 5, std::nullopt, this))
{
    setObjectName(u"signedOutStack"_s);
    m_title->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addLayout(centredLines(*m_message, 380));
    column->addWidget(m_key, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_key, &KitButton::clicked, this, [openSettings = std::move(openSettings)] { openSettings(); });
    connect(&m_account, &SupabaseAuth::phaseChanged, this, &SignedOutStack::showPhase);
    showPhase();
}

void SignedOutStack::showPhase()
{
    const PhaseTexts texts = textsFor(m_account.phase().kind);
    m_title->setText(texts.title);
    m_message->setText(texts.message);
    // Labelled with what it leads to, so it reads as the way in.
    m_key->setTitle(texts.name);
    m_key->setToolTip(texts.help);
    m_key->setAccessibleName(texts.name);
}

#include "moc_signed_out_stack.cpp"
