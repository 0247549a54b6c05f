/*
 * Keeps at most one question card in step with the code link waiting in the state. Construction
 * and each change signal run present(), which takes down the current card and builds a fresh one
 * if a link waits. The controls never close the card themselves: they tell the state to confirm or
 * decline.
 */
#include "bench/code_link_prompt.h"

#include "app/app_state.h"
#include "ui/accent_button.h"
#include "ui/modal_shell.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CodeLinkPrompt::CodeLinkPrompt(AppState& state, QWidget& layer, QObject* parent)
    : QObject(parent), m_state(state), m_layer(layer)
{
    connect(&m_state.codeRequests(), &CodeRequests::pendingCodeLinkChanged, this, &CodeLinkPrompt::present);
    // Covers a link that was waiting before the connection above existed, for which no change
    // signal would come.
    present();
}

QString CodeLinkPrompt::question(const QString& remotePath, const std::optional<QString>& branch)
{
    // The worktree warning belongs only to a link with a branch; without one the question names
    // just the repository.
    if (branch)
        return QStringLiteral("A link asks to open %1 on the branch %2 in Code. Opening a branch can make a worktree "
                              "for it on this computer. Open it only if you followed the link yourself.")
            .arg(remotePath, *branch);
    return QStringLiteral("A link asks to open %1 in Code. Open it only if you followed the link yourself.")
        .arg(remotePath);
}

void CodeLinkPrompt::present()
{
    // The question may go while one of its own controls is being handled, so
    // it is hidden now and deleted once that is over.
    if (m_shell) {
        m_shell->hide();
        m_shell->deleteLater();
        // deleteLater() leaves the pointer set until the event loop deletes the card. Cleared
        // here, shell() is null at once when no link is left to ask about.
        m_shell = nullptr;
    }
    const std::optional<CodeRequests::Request> link = m_state.codeRequests().pendingCodeLink();
    if (!link)
        return;
    // Dismissing the card runs the same decline as "Not now".
    m_shell = new ModalShell(
        QStringLiteral("Open in Code?"), 440, [this] { m_state.declineCodeLink(); }, &m_layer);
    m_shell->setObjectName(QStringLiteral("codeLinkPrompt"));

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(22, 16, 22, 16);
    auto* text =
        new StyledLabel(question(link->remotePath, link->branch), GSFont::body, StyledLabel::role(&Palette::ink2));
    text->setWrapping(0);
    text->setObjectName(QStringLiteral("codeLinkQuestion"));
    layout->addWidget(text);
    m_shell->setContent(body);

    auto* notNow = new QuietButton(QStringLiteral("Not now"), GSFont::small);
    notNow->setObjectName(QStringLiteral("declineCodeLink"));
    connect(notNow, &QuietButton::clicked, this, [this] { m_state.declineCodeLink(); });
    auto* open = new AccentButton(QStringLiteral("Open"), GSFont::buttonSmall, 16, 8, 5);
    open->setObjectName(QStringLiteral("confirmCodeLink"));
    connect(open, &AccentButton::clicked, this, [this] { m_state.confirmCodeLink(); });
    m_shell->footer()->addStretch(1);
    m_shell->footer()->addWidget(notNow);
    m_shell->footer()->addWidget(open);
    // Shown only once text and buttons are in place, then raised above its siblings in the layer.
    m_shell->show();
    m_shell->raise();
}

#include "moc_code_link_prompt.cpp"
