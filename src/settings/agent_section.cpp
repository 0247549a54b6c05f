#include "settings/agent_section.h"

#include "app/app_wide.h"
#include "platform/home_shortened.h"
#include "settings/agent_contact.h"
#include "settings/command_grants_block.h"
#include "settings/copyable_snippet.h"
#include "settings/new_button.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/colour_dot.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QWidget* agentBlock(const QString& label, const QList<QWidget*>& parts)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new StyledLabel(label, GSFont::label, StyledLabel::role(&Palette::ink2)));
    for (QWidget* part : parts)
        column->addWidget(part);
    return block;
}

} // namespace

AgentSection::AgentSection(const SettingsEnvironment& environment, QString executable, QString config, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_executable(std::move(executable)), m_config(std::move(config)),
      m_command(new CopyableSnippet(AgentContact::claudeCodeCommand(m_executable))),
      m_desktopLine(SettingsText::note({})), m_add(new NewButton(QStringLiteral("ADD"))),
      m_snippet(new CopyableSnippet(AgentContact::desktopSnippet(m_executable))),
      m_contactDot(new ColourDot(6, StyledLabel::role(&Palette::rule))), m_contactLine(SettingsText::note({}))
{
    setObjectName(QStringLiteral("agent-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SectionHeading(QStringLiteral("AI ACCESS")));
    column->addWidget(SettingsText::note(QStringLiteral(
        "Claude can do what you do here: add, edit, move and plan tasks, edit and finish projects, run the clock and "
        "fix the time log, show you things, and hand a task to an agent. It can read the gate but never merge. "
        "Whatever it changes is marked until you look, and said along the bottom of the window with an undo.")));
    column->addWidget(agentBlock(QStringLiteral("CLAUDE CODE"),
                                 {SettingsText::note(QStringLiteral("Run this once in a terminal.")), m_command}));
    auto* desktopRow = new QWidget;
    auto* row = new QHBoxLayout(desktopRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_desktopLine, 1);
    row->addSpacing(8);
    row->addWidget(m_add, 0, Qt::AlignTop);
    column->addWidget(agentBlock(QStringLiteral("CLAUDE DESKTOP"), {desktopRow, m_snippet}));
    auto* contact = new QHBoxLayout;
    contact->setSpacing(8);
    contact->addWidget(m_contactDot);
    contact->addWidget(m_contactLine, 1);
    column->addLayout(contact);
    if (SignedGrants* grants = m_environment.wide.grants())
        column->addWidget(new CommandGrantsBlock(m_environment.wide.defaults(), *grants));

    connect(m_add, &NewButton::clicked, this, &AgentSection::addToDesktop);
    connect(&m_environment.wide, &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::lastAgentContactAt)
            showContact();
    });
    showDesktop();
    showContact();
}

void AgentSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshDesktop();
    showContact();
}

void AgentSection::refreshDesktop()
{
    m_state = ClaudeDesktop::state(m_executable, m_config, ClaudeDesktop::locate());
    showDesktop();
}

void AgentSection::addToDesktop()
{
    if (auto added = ClaudeDesktop::add(m_executable, m_config); !added) {
        m_problem = added.error().errorDescription;
    } else {
        m_problem.reset();
        m_justAdded = true;
    }
    refreshDesktop();
}

void AgentSection::showDesktop()
{
    using Kind = ClaudeDesktop::State::Kind;
    const QString file = homeShortened(m_config);
    QString text;
    std::optional<QString> button;
    switch (m_state.kind()) {
    case Kind::notInstalled:
        text = QStringLiteral("Claude Desktop isn't on this computer.");
        break;
    case Kind::notAdded:
        text = QStringLiteral("Adds Tavrin to Claude Desktop's settings, leaving the rest as it is.");
        button = QStringLiteral("ADD");
        break;
    case Kind::added:
        text = m_justAdded ? QStringLiteral("Added. Quit and reopen Claude to load it.")
                           : QStringLiteral("Added. Claude Desktop has Tavrin's tools.");
        break;
    case Kind::unreadable:
        text = QStringLiteral("Claude Desktop's settings file isn't valid JSON, so Tavrin won't touch it. Add this to "
                              "%1 by hand.")
                   .arg(file);
        break;
    case Kind::pointsElsewhere:
        text = QStringLiteral("Claude Desktop has Tavrin at %1, not this copy.").arg(m_state.command());
        button = QStringLiteral("UPDATE");
        break;
    }
    if (m_problem)
        text = QStringLiteral("%1 Add this to %2 by hand.").arg(*m_problem, file);
    m_desktopLine->setText(text);
    m_add->setVisible(button.has_value());
    m_add->setTitle(button.value_or(QString()));
    m_snippet->setVisible(m_problem || m_state.kind() == Kind::unreadable);
}

void AgentSection::showContact()
{
    const std::optional<QDateTime> last = m_environment.wide.lastAgentContactAt();
    const auto colour = last ? &Palette::accent : &Palette::rule;
    m_contactDot->setColour(StyledLabel::role(colour));
    m_contactLine->setColour(StyledLabel::role(last ? &Palette::ink2 : &Palette::dim));
    m_contactLine->setText(
        AgentContact::line(m_environment.agentEndpoint ? m_environment.agentEndpoint() : std::nullopt, last,
                           QDateTime::currentDateTimeUtc()));
}

#include "moc_agent_section.cpp"
