/*
 * Shows the stored command grants as rows and takes one back on request. The rows are not edited
 * in place: fill() drops them all and reads the list anew, and it runs at construction, on a
 * change to the list or its signature, on the keychain's answer and after each revoke. Defaults
 * and SignedGrants are held by reference, so both must outlive the block.
 */
#include "settings/command_grants_block.h"

#include "agents/commands_allowed.h"
#include "code/workspace/language_trust_key.h"
#include "platform/defaults.h"
#include "platform/home_shortened.h"
#include "platform/signed_grants.h"
#include "settings/settings_text.h"
#include "ui/outline_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CommandGrantsBlock::CommandGrantsBlock(Defaults& defaults, SignedGrants& grants, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_grants(grants), m_rows(new QWidget),
      m_problem(SettingsText::note({}, StyledLabel::role(&Palette::danger)))
{
    setObjectName(QStringLiteral("command-grants"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new StyledLabel(QStringLiteral("COMMANDS WITHOUT ASKING"), GSFont::label,
                                      StyledLabel::role(&Palette::ink2)));
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    // The rows have a container of their own, so fill() can empty it without touching the heading
    // above or the problem line below.
    column->addWidget(m_rows);
    m_problem->hide();
    column->addWidget(m_problem);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        // The list is written before its signature, which makes it count.
        if (key == CommandsAllowed::key || key == CommandsAllowed::signatureKey)
            fill();
    });
    // The list counts once the keychain has answered for the key that signs it.
    connect(&m_grants, &SignedGrants::keyAnswered, this, &CommandGrantsBlock::fill);
    fill();
}

void CommandGrantsBlock::fill()
{
    QLayout* column = m_rows->layout();
    // takeAt() hands over the layout item but not its widget, so both are deleted here; without
    // the first delete the old rows would stay on screen as children of m_rows.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList keys = CommandsAllowed(m_defaults, m_grants).repositories();
    // Cleared before the early return, so folders() is empty too when no grant is left.
    m_folders.clear();
    if (keys.isEmpty()) {
        column->addWidget(SettingsText::note(
            QStringLiteral("Claude asks before running a command in every repository. Choose \"Don't Ask Before "
                           "Commands\" in the agent's History menu to let it run them in one.")));
        return;
    }
    column->addWidget(SettingsText::note(QStringLiteral("Claude runs commands without asking in these repositories.")));
    for (const QString& key : keys) {
        const QString folder = homeShortened(LanguageTrustKey::folder(key));
        m_folders << folder;
        auto* revoke = new OutlineButton(QStringLiteral("Revoke"), GSFont::buttonSmall, 10, 4, 5);
        revoke->setObjectName(QStringLiteral("revoke-commands"));
        revoke->setAccessibleName(QStringLiteral("Revoke commands without asking in %1").arg(folder));
        // Revoking rebuilds the rows, this button's among them, so it waits
        // until the click has been handled.
        connect(revoke, &OutlineButton::clicked, this, [this, key] {
            // The key is captured by value because the loop's reference is gone by the time of the
            // click. The local button hides the method of the same name, hence this->.
            QMetaObject::invokeMethod(this, [this, key] { this->revoke(key); }, Qt::QueuedConnection);
        });
        auto* name = new StyledLabel(folder, GSFont::body, StyledLabel::role(&Palette::ink2));
        name->setElide(Qt::ElideMiddle);
        column->addWidget(SettingsText::row({name, revoke}, 10, Qt::AlignVCenter, name));
    }
}

void CommandGrantsBlock::revoke(const QString& repositoryKey)
{
    const auto revoked = CommandsAllowed(m_defaults, m_grants).revoke(repositoryKey);
    m_problem->setText(revoked ? QString() : revoked.error().message());
    m_problem->setVisible(!revoked);
    // Runs after a failure too, so the rows show what is stored now. The message stays, since
    // fill() leaves m_problem alone.
    fill();
}

#include "moc_command_grants_block.cpp"
