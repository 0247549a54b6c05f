/*
 * Builds a scrolling, centred column once, in the constructor, from the subject, the failure text
 * and the kept commits, and wires its two buttons to the callbacks handed in. What has to be
 * worked out from the current look, namely the column's greatest width and the description's font,
 * colour and HTML, is left to showBody. That runs at the end of construction, when the widgets it
 * touches exist, and again on every look change.
 */
#include "gate/gate_sign_in_notice.h"

#include "gate/description_text.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The line height has to stay given here, because showBody dereferences it to space the
// description: at a text scale of 1, 12 times 1.45 makes 17.4.
const GSFont noticeBodyFont = GSFontStyles::sansStyle(12, GSFont::TextStyle::caption, 1.45);
// The column's greatest width at a text scale of 1; at 1.25 showBody allows 800.
constexpr int noticeWidth = 640;

StyledLabel* noticeLine(const QString& text, const GSFont& font, QColor Palette::*role, QWidget* parent)
{
    auto* line = new StyledLabel(text, font, StyledLabel::role(role), parent);
    line->setWrapping(0);
    return line;
}

} // namespace

// A missing description and one of nothing but white space both leave m_body empty. That picks the
// "No description." line below and keeps m_bodyLabel null, which showBody tests for.
GateSignInNotice::GateSignInNotice(const GateSubject& subject, const QString& failure,
                                   const QList<CachedCommit>& commits, Actions actions, QWidget* parent)
    : KitWidget(parent), m_body(subject.body.value_or(QString()).trimmed())
{
    setObjectName(u"gateSignInNotice"_s);
    // The wording knows two forges: whatever is not GitLab is spoken of as GitHub with its pull
    // requests.
    const bool gitLab = subject.provider == Provider::gitlab;
    const QString forge = gitLab ? u"GitLab"_s : u"GitHub"_s;
    const QString change = gitLab ? u"merge request"_s : u"pull request"_s;
    m_explanation = u"Signing in to %1 lets the gate list this %2\u2019s files with their diff, read its checks and "
                    u"merge it. Until then, this is what Tavrin keeps of it."_s.arg(forge, change);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QuietScroll(this);
    outer->addWidget(scroll);
    // Has no parent until it is filled; setContent hands it to the scroll area at the end.
    auto* content = new QWidget;
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(24, 28, 24, 28);
    centred->addStretch(1);
    auto* columnHolder = new QWidget(content);
    m_column = columnHolder;
    // The stretches 1, 4 and 1 offer the column about 600 of 900 pixels. Once it reaches the
    // maximum that showBody sets, further width goes to the two sides.
    centred->addWidget(columnHolder, 4);
    centred->addStretch(1);
    auto* column = new QVBoxLayout(columnHolder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* headline = noticeLine(failure, GSFont::subheading, &Palette::ink, columnHolder);
    headline->setObjectName(u"gateSignInHeadline"_s);
    column->addWidget(headline);
    auto* explanation = noticeLine(m_explanation, GSFont::small, &Palette::ink2, columnHolder);
    explanation->setObjectName(u"gateSignInExplanation"_s);
    column->addWidget(explanation);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    m_connections = new AccentButton(u"Open Settings \u25B8 Connections"_s, GSFont::buttonSmall, 14, 7, 5, columnHolder);
    m_connections->setObjectName(u"gateOpenConnections"_s);
    // The callback moves into the connection and lives as long as it does. An empty
    // openConnections is allowed: the button then does nothing.
    connect(m_connections, &KitButton::clicked, this, [open = std::move(actions.openConnections)] {
        if (open)
            open();
    });
    buttons->addWidget(m_connections);
    m_tryAgain = new QuietButton(u"Try again"_s, GSFont::small, std::nullopt, columnHolder);
    m_tryAgain->setObjectName(u"gateTryAgain"_s);
    connect(m_tryAgain, &KitButton::clicked, this, [tryAgain = std::move(actions.tryAgain)] { tryAgain(); });
    buttons->addWidget(m_tryAgain);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addSpacing(14);

    column->addWidget(noticeLine(u"DESCRIPTION"_s, GSFont::label, &Palette::dim, columnHolder));
    if (m_body.isEmpty()) {
        column->addWidget(noticeLine(u"No description."_s, GSFont::small, &Palette::dim, columnHolder));
    } else {
        m_bodyLabel = new QLabel(columnHolder);
        m_bodyLabel->setObjectName(u"gateSignInBody"_s);
        m_bodyLabel->setTextFormat(Qt::RichText);
        m_bodyLabel->setWordWrap(true);
        // Links stay text here: the gate's own description follows them.
        m_bodyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_bodyLabel);
    }
    column->addSpacing(14);

    // The count joins the heading only when there is something to count: three commits read
    // "COMMITS · 3", none just "COMMITS".
    column->addWidget(noticeLine(commits.isEmpty() ? u"COMMITS"_s : u"COMMITS \u00B7 %1"_s.arg(commits.size()),
                                 GSFont::label, &Palette::dim, columnHolder));
    if (commits.isEmpty())
        column->addWidget(noticeLine(u"None kept yet."_s, GSFont::small, &Palette::dim, columnHolder));
    for (const CachedCommit& commit : commits) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // An id shorter than seven characters is shown whole.
        auto* oid = new StyledLabel(commit.oid.left(7), GSFont::monoSmall, StyledLabel::role(&Palette::dim), columnHolder);
        // Keeps the id beside the first line of a message that takes several.
        row->addWidget(oid, 0, Qt::AlignTop);
        auto* message = noticeLine(commit.messageHeadline, GSFont::small, &Palette::ink, columnHolder);
        message->setObjectName(u"gateSignInCommit"_s);
        row->addWidget(message, 1);
        column->addLayout(row);
    }
    // Takes up spare height, so that a short notice stays packed at the top.
    column->addStretch(1);
    scroll->setContent(content);
    showBody();
}

bool GateSignInNotice::event(QEvent* event)
{
    // The base class handles the event first and its answer is what is returned; redrawing the
    // body does not consume a look change.
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType())
        showBody();
    return handled;
}

// The HTML carries the ink colour and line height of one look, so a new look means making it again
// from m_body, not just changing the label's font.
void GateSignInNotice::showBody()
{
    const Look current = look();
    m_column->setMaximumWidth(int(noticeWidth * current.textScale));
    // With no description there is still a column width to set, but nothing more.
    if (!m_bodyLabel)
        return;
    m_bodyLabel->setFont(styled(noticeBodyFont).font());
    m_bodyLabel->setStyleSheet(u"QLabel { color: %1; }"_s.arg(current.palette.ink2.name()));
    m_bodyLabel->setText(DescriptionText::html(m_body, current.palette.ink2.name(),
                                               noticeBodyFont.size * *noticeBodyFont.lineHeight * current.textScale));
}

#include "moc_gate_sign_in_notice.cpp"
