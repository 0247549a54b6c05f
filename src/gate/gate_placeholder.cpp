/*
 * Lays out a header row over a sunken area once, in the constructor, from whether a failure and a
 * sign-in were passed. With neither it says the diff is being read, with a failure alone it offers
 * another try, and with both the sign-in notice fills the area.
 */
#include "gate/gate_placeholder.h"

#include "gate/gate_header_row.h"
#include "gate/gate_sign_in_notice.h"
#include "ui/accent_button.h"
#include "ui/gs_font.h"
#include "ui/palette_ground.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

GatePlaceholder::GatePlaceholder(const GateSubject& subject, std::optional<QString> failure,
                                 std::optional<SignIn> signIn, std::function<void()> back,
                                 std::function<void()> tryAgain, QWidget* parent)
    : KitWidget(parent)
{
    // Only a failure asks for a sign-in.
    if (!failure)
        signIn.reset();
    // Reads for example "#12 · feature → main", with the number written the provider's way.
    const QString branches = changeNumberText(subject.provider, subject.number) + u" \u00B7 "_s +
                             subject.headRefName + u" \u2192 "_s + subject.baseRefName;
    // The failure appears in one place only. With a sign-in it becomes the headline and the
    // subline keeps the branches; without one it becomes the red subline under the title, and the
    // headline says there is nothing to read yet.
    m_headline = signIn ? *failure : failure ? u"Nothing to read yet"_s : u"Reading the diff\u2026"_s;
    m_subline = failure && !signIn ? *failure : branches;
    const bool inRed = failure && !signIn;

    setObjectName(u"gatePlaceholder"_s);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* ground = new PaletteGround(&Palette::bg, 0, this);
    page->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* header = gateHeaderRow(ground, u"project"_s, std::move(back));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    auto* title = new StyledLabel(subject.title, GSFont::title, StyledLabel::role(&Palette::ink), ground);
    title->setElide(Qt::ElideRight);
    titles->addWidget(title);
    auto* subline =
        new StyledLabel(m_subline, GSFont::smallPlus,
                        inRed ? StyledLabel::Colour([](const Look& look) { return themeRed(look.theme); })
                              : StyledLabel::role(&Palette::ink2),
                        ground);
    subline->setObjectName(u"gatePlaceholderSubline"_s);
    subline->setWrapping(0);
    titles->addWidget(subline);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* sunk = new PaletteGround(&Palette::sunk, 0, ground);
    if (signIn) {
        auto* whole = new QVBoxLayout(sunk);
        whole->setContentsMargins(0, 0, 0, 0);
        m_signIn = new GateSignInNotice(
            subject, *failure, signIn->commits,
            {.openConnections = std::move(signIn->openConnections), .tryAgain = std::move(tryAgain)}, sunk);
        // Points at the notice's own button, so tryAgainButton() answers for both kinds of
        // failure.
        m_tryAgain = m_signIn->tryAgainButton();
        whole->addWidget(m_signIn);
        column->addWidget(sunk, 1);
        // The notice replaces the centred headline and button, and tryAgain has been moved into
        // it, so the code below must not run after this branch.
        return;
    }
    auto* centre = new QVBoxLayout(sunk);
    centre->setSpacing(14);
    centre->addStretch(1);
    auto* headline = new StyledLabel(m_headline, GSFont::subheading, StyledLabel::role(&Palette::ink2), sunk);
    headline->setObjectName(u"gatePlaceholderHeadline"_s);
    centre->addWidget(headline, 0, Qt::AlignHCenter);
    // While the diff is still being read no button is made and m_tryAgain stays null.
    if (failure) {
        m_tryAgain = new AccentButton(u"Try again"_s, GSFont::buttonSmall, 14, 7, 5, sunk);
        m_tryAgain->setObjectName(u"gateTryAgain"_s);
        // The callback is called without a check, so a caller that passes a failure must pass a
        // callable tryAgain too.
        connect(m_tryAgain, &KitButton::clicked, this, [tryAgain = std::move(tryAgain)] { tryAgain(); });
        centre->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    }
    centre->addStretch(1);
    column->addWidget(sunk, 1);
}

#include "moc_gate_placeholder.cpp"
