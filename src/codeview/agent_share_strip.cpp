#include "codeview/agent_share_strip.h"

#include "codeview/mention_chip.h"
#include "ui/command_keys.h"
#include "ui/glyph_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

// The icon font's open and struck-through eye.
constexpr char16_t sharingGlyph = 0xf06e;
constexpr char16_t notSharingGlyph = 0xf070;

} // namespace

AgentShareStrip::AgentShareStrip(QWidget* parent)
    : KitWidget(parent),
      m_sharing(new GlyphButton(QChar(sharingGlyph), 11, {18, 18}, &Palette::accent, u"Share the open file"_s)),
      m_plain(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::dim))), m_file(new QWidget),
      m_folder(new StyledLabel(QString(), GSFont::mono, StyledLabel::role(&Palette::ink3))),
      m_name(new StyledLabel(QString(), GSFont::mono, StyledLabel::role(&Palette::ink))),
      m_lines(new StyledLabel(QString(), GSFont::monoTiny, StyledLabel::role(&Palette::accent))),
      m_mention(new MentionChip)
{
    setObjectName(u"agentShareStrip"_s);
    m_plain->setElide(Qt::ElideRight);
    // A long path gives way at its head: the file's own name stays.
    m_folder->setElide(Qt::ElideLeft);
    m_folder->setMinimumWidth(0);
    auto* file = new QHBoxLayout(m_file);
    file->setContentsMargins(0, 0, 0, 0);
    file->setSpacing(0);
    file->addWidget(m_folder);
    file->addWidget(m_name);
    file->addSpacing(8);
    file->addWidget(m_lines);
    file->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    row->addWidget(m_sharing);
    row->addWidget(m_plain, 1);
    row->addWidget(m_file, 1);
    row->addWidget(m_mention);

    // The key works while the "@" is offered: a hidden button's does not.
    auto* mentionKey = new QShortcut(CommandKeys::keys(CommandKeys::Command::mentionOpenFile), m_mention);
    connect(mentionKey, &QShortcut::activated, this, &AgentShareStrip::mentionAsked);
    connect(m_mention, &MentionChip::clicked, this, &AgentShareStrip::mentionAsked);
    connect(m_sharing, &GlyphButton::clicked, this, &AgentShareStrip::sharingToggled);
}

void AgentShareStrip::setShown(const Shown& shown)
{
    const bool claude = shown.agent == CodingAgent::claude;
    m_sharing->setVisible(claude);
    m_sharing->setGlyph(QChar(shown.sharing ? sharingGlyph : notSharingGlyph),
                        shown.sharing ? u"Stop sharing the open file"_s : u"Share the open file"_s);
    m_sharing->setColour(shown.sharing ? &Palette::accent : &Palette::dim);
    m_sharing->setToolTip(shown.sharing ? u"Claude is told which file you have open, what you have selected, and the "
                                          "project and task this branch is for. Click to stop."_s
                                        : u"Claude is not told which file you have open. Click to tell it."_s);

    const QString keys = CommandKeys::printed(CommandKeys::keys(CommandKeys::Command::mentionOpenFile));
    // Codex is never told the file: only the "@" key points it there.
    const bool showsFile = !shown.otherCheckout && shown.file && (!claude || shown.sharing);
    if (shown.otherCheckout)
        m_plain->setText(u"The open file is on another branch"_s);
    else if (!showsFile)
        m_plain->setText(shown.sharing || !claude ? u"No file open"_s : u"Not sharing the open file"_s);
    m_plain->setVisible(!showsFile);
    m_file->setVisible(showsFile);
    if (showsFile) {
        const qsizetype slash = shown.file->lastIndexOf(u'/');
        m_folder->setText(slash < 0 ? QString() : shown.file->left(slash + 1));
        m_name->setText(slash < 0 ? *shown.file : shown.file->mid(slash + 1));
        m_file->setToolTip(claude ? u"Claude sees "_s + *shown.file + u" as the file you are looking at"_s
                                  : keys + u" types this into Codex's prompt — Codex is not told which file is open"_s);
        const bool lines = claude && shown.selection;
        m_lines->setVisible(lines);
        m_lines->setText(lines ? shown.selection->linesText() : QString());
    }

    m_mention->setVisible(shown.mention.has_value());
    if (shown.mention)
        m_mention->setToolTip(u"Type "_s + shown.mention->trimmed() + u" into "_s + codingAgentName(shown.agent) +
                              u"'s prompt  "_s + keys);
    m_mention->setAccessibleName(u"Type a mention of the open file into the prompt"_s);
}

QString AgentShareStrip::text() const
{
    if (m_plain->isVisibleTo(this))
        return m_plain->text();
    QString shown = m_folder->text() + m_name->text();
    if (m_lines->isVisibleTo(this))
        shown += u' ' + m_lines->text();
    return shown;
}

QSize AgentShareStrip::sizeHint() const
{
    return {320, QWidget::sizeHint().height()};
}

void AgentShareStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.col);
}

#include "moc_agent_share_strip.cpp"
