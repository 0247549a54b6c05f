/*
 * Shows the change's description as rich text, or a placeholder and a button in its place until
 * reading is complete or the early view is asked for. The refresh method decides which of them is
 * visible from the shared gate state, and renders the body when its text differs from the one last
 * rendered. A look change forces a new rendering, and an activated link passes a check before it
 * opens.
 */
#include "gate/description_section.h"

#include "gate/description_text.h"
#include "gate/gate_view_state.h"
#include "gate/read_tally.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

const GSFont descriptionFont = GSFontStyles::sansStyle(12, GSFont::TextStyle::caption, 1.45);

} // namespace

DescriptionSection::DescriptionSection(GateViewState& state, GateSideActions& actions, AddressOpener opener,
                                       QWidget* parent)
    : GateSideSection(state, actions, parent), m_opener(std::move(opener)), m_body(new QLabel(this)),
      m_placeholder(new StyledLabel(u"Here once every file is read. It says what was meant, which is what reading "
                                    u"the code first gets past."_s,
                                    GSFont::small, StyledLabel::role(&Palette::ink2), this)),
      m_show(new QuietButton(u"Show it anyway"_s, GSFont::small, std::nullopt, this))
{
    m_placeholder->setWrapping(0);
    m_body->setTextFormat(Qt::RichText);
    m_body->setWordWrap(true);
    // With this on, QLabel would open links itself instead of emitting linkActivated, and the
    // check in follow would be skipped.
    m_body->setOpenExternalLinks(false);
    m_body->setTextInteractionFlags(Qt::TextBrowserInteraction);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(new StyledLabel(u"DESCRIPTION"_s, GSFont::label, StyledLabel::role(&Palette::dim), this));
    column->addWidget(m_body);
    column->addWidget(m_placeholder);
    column->addWidget(m_show, 0, Qt::AlignLeft);
    connect(m_body, &QLabel::linkActivated, this, &DescriptionSection::follow);
    connect(m_show, &KitButton::clicked, this, [this] { m_state.setShowsDescriptionEarly(true); });
    refresh();
}

bool DescriptionSection::event(QEvent* event)
{
    const bool handled = GateSideSection::event(event);
    if (event->type() == LookScope::changeEventType()) {
        // The rendered text carries the old look's colours and line height, and refresh skips a
        // text it already rendered, so the remembered one is dropped first.
        m_text.clear();
        refresh();
    }
    return handled;
}

void DescriptionSection::refresh()
{
    const bool shown = readingComplete() || m_state.showsDescriptionEarly();
    m_body->setVisible(shown);
    m_placeholder->setVisible(!shown);
    m_show->setVisible(!shown);
    const QString text = m_state.subject().body.value_or(QString()).trimmed();
    // While the body is hidden m_text stays as it was, so the first refresh that shows it renders
    // the current text.
    if (!shown || text == m_text)
        return;
    m_text = text;
    const Look current = look();
    m_body->setFont(styled(descriptionFont).font());
    m_body->setStyleSheet(u"QLabel { color: %1; }"_s.arg(current.palette.ink2.name()));
    // The line height is in pixels: 12 times 1.45 gives 17.4 at a text scale of 1 and 26.1 at 1.5.
    m_body->setText(DescriptionText::html(text, current.palette.accent.name(),
                                          descriptionFont.size * *descriptionFont.lineHeight * current.textScale));
}

void DescriptionSection::follow(const QString& link) const
{
    const QUrl url(link, QUrl::StrictMode);
    // Only the links the description kept are followed, whatever the label
    // hands over.
    if (url.isValid() && DescriptionText::keepsLink(url))
        m_opener.open(url);
}

bool DescriptionSection::readingComplete() const
{
    // Without a record, reading counts as incomplete; testing it first also guards the
    // dereference.
    return m_state.record() && ReadTally::of(m_state.files(), *m_state.record()).isComplete();
}

#include "moc_description_section.cpp"
