#include "codeview/agent_pane_header.h"

#include "ui/glyph_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The icon font's terminal prompt, speech bubbles, clock turning back and
// cross.
constexpr char16_t terminalGlyph = 0xf120;
constexpr char16_t chatGlyph = 0xf086;
constexpr char16_t historyGlyph = 0xf1da;
constexpr char16_t closeGlyph = 0xf00d;

} // namespace

AgentPaneHeader::AgentPaneHeader(QWidget* parent)
    : KitWidget(parent), m_agent(new QuietButton(QString(), GSFont::label)),
      m_branch(new StyledLabel(QString(), GSFont::monoTiny, StyledLabel::role(&Palette::dim))),
      m_chat(new GlyphButton(QChar(chatGlyph), 12, {22, 22}, &Palette::ink2, u"Show as a chat"_s)),
      m_history(new GlyphButton(QChar(historyGlyph), 13, {22, 22}, &Palette::ink2, u"History"_s)),
      m_close(new GlyphButton(QChar(closeGlyph), 11, {22, 22}, &Palette::dim, u"Hide the agent"_s))
{
    setObjectName(u"agentPaneHeader"_s);
    setFixedHeight(34);
    m_agent->setToolTip(
        u"Which agent runs in this checkout — Claude Code or Codex — or another branch's to show instead"_s);
    m_branch->setElide(Qt::ElideMiddle);
    m_branch->setMinimumWidth(0);
    m_branch->hide();
    m_history->setToolTip(u"History — bring back an earlier conversation from any branch, or start a new one"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(10);
    row->addWidget(m_agent);
    row->addWidget(m_branch, 1);
    row->addStretch(0);
    row->addWidget(m_chat);
    row->addWidget(m_history);
    row->addWidget(m_close);
    connect(m_agent, &QuietButton::clicked, this, &AgentPaneHeader::agentMenuAsked);
    connect(m_chat, &GlyphButton::clicked, this, &AgentPaneHeader::chatToggled);
    connect(m_history, &GlyphButton::clicked, this, &AgentPaneHeader::historyAsked);
    connect(m_close, &GlyphButton::clicked, this, &AgentPaneHeader::closeAsked);
}

void AgentPaneHeader::show(CodingAgent agent, Face face)
{
    const bool prefersChat = face == Face::chat;
    m_agent->setTitle(codingAgentName(agent).toUpper() + u" \u25BE"_s);
    m_agent->setAccessibleName(codingAgentName(agent));
    m_chat->setVisible(agent == CodingAgent::claude);
    m_chat->setGlyph(QChar(prefersChat ? terminalGlyph : chatGlyph),
                     prefersChat ? u"Show the terminal"_s : u"Show as a chat"_s);
    m_chat->setToolTip(prefersChat ? u"Show Claude's terminal — the conversation carries on there"_s
                                   : u"Show Claude as a chat, as on the phone — the conversation carries on there"_s);
    m_close->setToolTip(u"Hide "_s + codingAgentName(agent) + u" — it keeps running  Ctrl+J"_s);
}

void AgentPaneHeader::showPlace(CodingAgent agent, const std::optional<Place>& place)
{
    m_branch->setVisible(place.has_value());
    if (!place)
        return;
    m_branch->setText(u"on "_s + place->branch);
    m_branch->setToolTip(codingAgentName(agent) + u" is working on "_s + place->branch + u", in "_s + place->folder +
                         u". Switching branches leaves it there."_s);
}

void AgentPaneHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.col);
}

#include "moc_agent_pane_header.cpp"
