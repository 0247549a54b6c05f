/*
 * Builds and runs the card that asks whether the agent may use a tool. The constructor lays out
 * heading, command box and actions, then restyle() sets fonts and colours and has fitCommand()
 * size the box; event() repeats this when the look, the polish or the size changes. Buttons and
 * keys both end in answered(), while the check box reports through allowHereChanged(). The card
 * only emits these signals and neither hides itself nor records the answer.
 */
#include "chat/approval_card.h"

#include "ui/accent_button.h"
#include "ui/font_faces.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"
#include "ui/text_box_lines.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int approvalInset = 14;
constexpr int approvalBoxPadding = 8;
constexpr int approvalBoxMost = 120;
constexpr double approvalBoxRadius = 6;

} // namespace

// A missing tool name equals no string, so it falls through to "Use this tool?"; a tool named
// "Read" gives "Use Read?".
QString ApprovalCard::title(const std::optional<QString>& tool)
{
    if (tool == u"bash"_s)
        return u"Run this command?"_s;
    return u"Use "_s + tool.value_or(u"this tool"_s) + u'?';
}

QString ApprovalCard::othersText(int others)
{
    return others > 0 ? u"+%1 more"_s.arg(others) : QString();
}

ApprovalCard::ApprovalCard(const AgentEvent& ask, int others, const QString& repository,
                           CommandsAllowed::Commands commands, QWidget* parent)
    : KitWidget(parent), m_title(new StyledLabel(title(ask.name), GSFont::strong, StyledLabel::role(&Palette::ink))),
      m_others(new StyledLabel(othersText(others), GSFont::small, StyledLabel::role(&Palette::dim))),
      m_command(new QPlainTextEdit), m_allowHere(new QCheckBox(u"Don't ask again in "_s + repository)),
      m_deny(new OutlineButton(u"Deny"_s, GSFont::buttonSmall, 10, 4, 5)),
      m_allow(new AccentButton(u"Allow"_s, GSFont::buttonSmall, 10, 4, 5))
{
    setObjectName(u"approvalCard"_s);
    m_others->setVisible(others > 0);
    auto* heading = new QHBoxLayout;
    heading->addWidget(m_title);
    heading->addStretch(1);
    heading->addWidget(m_others);

    m_command->setReadOnly(true);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_command->setFrameShape(QFrame::NoFrame);
    m_command->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_command->setPlainText(ask.text.value_or(QString()));
    m_command->document()->setDocumentMargin(0);
    m_command->setAccessibleName(u"Command"_s);
    // A click focuses the box for selecting text, but Tab passes over it.
    m_command->setFocusPolicy(Qt::ClickFocus);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(approvalBoxPadding, approvalBoxPadding, approvalBoxPadding, approvalBoxPadding);
    box->addWidget(m_command);

    // Set before toggled is connected below, so showing the current setting is not reported as a
    // change by the user.
    m_allowHere->setChecked(commands == CommandsAllowed::Commands::runWithoutAsking);
    m_allowHere->setToolTip(u"Claude's commands and edits go ahead without asking, in every conversation in this "
                            "repository, on any branch. Take it back in the History menu."_s);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(m_allowHere);
    actions->addStretch(1);
    actions->addWidget(m_deny);
    actions->addWidget(m_allow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(approvalInset, approvalInset, approvalInset, approvalInset);
    column->setSpacing(10);
    column->addLayout(heading);
    column->addLayout(box);
    column->addLayout(actions);

    connect(m_deny, &OutlineButton::clicked, this, [this] { Q_EMIT answered(Approval::deny); });
    connect(m_allow, &AccentButton::clicked, this, [this] { Q_EMIT answered(Approval::allow); });
    connect(m_allowHere, &QCheckBox::toggled, this, &ApprovalCard::allowHereChanged);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the card lands on Allow; keys that the button leaves unhandled come up to
    // keyPressEvent() here.
    setFocusProxy(m_allow);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    restyle();
}

QString ApprovalCard::titleText() const
{
    return m_title->text();
}

// isVisible() is also false while the card itself is not shown, so the text is empty then,
// whatever the count.
QString ApprovalCard::othersShown() const
{
    return m_others->isVisible() ? m_others->text() : QString();
}

// restyle() calls this after setting the font, as the height of the lines depends on it.
void ApprovalCard::fitCommand()
{
    // As high as the text, at most 120 points, scrolling beyond.
    TextBoxLines::setLines(*m_command, TextBoxLines::count(*m_command));
    // Read before the height is cut: a box 300 high is held to 120 with the bar on, one 60 high
    // keeps its height with the bar off.
    const bool scrolls = m_command->height() >= approvalBoxMost;
    m_command->setFixedHeight(std::min(m_command->height(), approvalBoxMost));
    m_command->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void ApprovalCard::restyle()
{
    const Look shown = look();
    TextBoxLines::style(*m_command, GSFont::platformFont(QString::fromLatin1(FontFaces::mono), 11.5 * shown.textScale),
                        shown.palette);
    m_allowHere->setFont(styled(GSFont::small).font());
    QPalette box = m_allowHere->palette();
    box.setColor(QPalette::WindowText, shown.palette.ink2);
    m_allowHere->setPalette(box);
    fitCommand();
}

bool ApprovalCard::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    // A resize counts because a new width can wrap the command into a different number of lines.
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish ||
        event->type() == QEvent::Resize)
        restyle();
    return handled;
}

void ApprovalCard::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier, so that one is let through; with Shift,
    // Ctrl or Alt held neither key answers.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Escape) {
            Q_EMIT answered(Approval::deny);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            Q_EMIT answered(Approval::allow);
            return;
        }
    }
    KitWidget::keyPressEvent(event);
}

void ApprovalCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    painter.fillRect(rect(), palette.col);
    // The command's layout leaves this same padding around it, so the sunk box fills that margin
    // and stays clear of the heading and the actions.
    const QRectF box = m_command->geometry().adjusted(-approvalBoxPadding, -approvalBoxPadding, approvalBoxPadding,
                                                      approvalBoxPadding);
    KitPainting::fillRounded(painter, box, approvalBoxRadius, palette.sunk);
}

#include "moc_approval_card.cpp"
