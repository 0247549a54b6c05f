/*
 * Turns the cached briefings into widgets: a lasting header with a count, and below it one body
 * that is thrown away and made anew on each change. The model context and the ask object both
 * signal rebuild(), which recomputes m_content, updates the count and has makeBody() build the
 * sections, the nothing-listed line or the empty state. Clicks on links pass through open(); a
 * click on the pen goes to m_ask, whose change signal leads back to rebuild(). The constructor
 * must have the column and the count label in place before its first rebuild().
 */
#include "stackview/briefing_view.h"

#include "model/tavrin_briefing.h"
#include "platform/store/model_context.h"
#include "stack/stack_color.h"
#include "ui/font_faces.h"
#include "ui/kit_button.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

const GSFont headingMono = GSFont::sectionLabel;
const GSFont smallMono = GSFont::label;
const GSFont smallText = GSFont::small;
const GSFont itemTitle = GSFont::body;

QColor dangerOf(const Look& look)
{
    return look.palette.danger;
}

// Ignores the look; the parameter is there so that it fits the function pointer type makeSection()
// takes, as its two neighbours do.
QColor orangeOf(const Look&)
{
    return StackColor::stackOrange;
}

QColor accentOf(const Look& look)
{
    return look.palette.accent;
}

StyledLabel* briefingText(const QString& text, const GSFont& font, StyledLabel::Colour colour, QWidget* parent)
{
    auto* label = new StyledLabel(text, font, std::move(colour), parent);
    label->setWrapping(0);
    return label;
}

// The pen that asks the service to write the jump's briefing.
class AskButton : public KitButton {
public:
    explicit AskButton(QWidget* parent) : KitButton(parent)
    {
        setFixedSize(24, 20);
        setToolTip(QStringLiteral("Ask Tavrin to write it"));
        // The button paints a bare icon glyph, so this name is what a screen reader has to
        // announce.
        setAccessibleName(QStringLiteral("Ask Tavrin to write it"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 11));
        // The look is read at paint time, so the pen takes the accent of the palette then in
        // force.
        painter.setPen(look().palette.accent);
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(0xF304)));
    }
};

} // namespace

BriefingView::BriefingView(AccountEnvironment environment, ModelContext& caches, AddressOpener::Launch openLink,
                           Jump jump, QWidget* parent)
    : KitWidget(parent), m_caches(caches), m_openLink(std::move(openLink)), m_jump(std::move(jump)),
      m_ask(std::move(environment))
{
    setObjectName(QStringLiteral("briefingView"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new StyledLabel(QStringLiteral("WHAT CHANGES"), headingMono, StyledLabel::role(&Palette::dim), this));
    header->addStretch(1);
    m_count = new StyledLabel(QString(), smallMono, StyledLabel::role(&Palette::dim), this);
    m_count->setObjectName(QStringLiteral("briefingCount"));
    header->addWidget(m_count);
    m_column->addLayout(header);
    // The column keeps to its content's height at the top.
    m_column->addStretch(1);
    // Nothing is gathered up here: each signal from either source makes its own full rebuild.
    connect(&m_caches, &ModelContext::changed, this, &BriefingView::rebuild);
    connect(&m_ask, &BriefingAsk::changed, this, &BriefingView::rebuild);
    rebuild();
}

// Works the content out again from the whole cache and swaps the body for a new one. Nothing is
// patched in place, so a pointer to a widget inside the body must not be kept across this call.
void BriefingView::rebuild()
{
    // A fetch that gives no value counts as an empty cache.
    m_content = BriefingContent::of(m_caches.fetch<TavrinBriefing>().value_or(QList<TavrinBriefing*>{}),
                                    m_jump.packageName, m_jump.registry, m_jump.from, m_jump.to);
    m_count->setText(m_content.countText());
    // The old body may hold the button whose click brought this change.
    if (m_body) {
        m_column->removeWidget(m_body);
        // Out of the layout and hidden, the old body takes neither room nor clicks until the event
        // loop deletes it.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = makeBody();
    // Index 0 is the header and the stretch comes last. With the old body removed the stretch sits
    // at 1, so inserting there pushes it to 2 and the body lands between the two.
    m_column->insertWidget(1, m_body);
    // Shown now rather than once the layout gets round to it, so the new
    // state is what the keyboard and the next paint meet.
    m_body->show();
    // The ask button comes back after an ask; the keyboard goes back to it.
    if (auto* ask = m_body->findChild<AskButton*>(); ask && std::exchange(m_askHadKeyboard, false))
        ask->setFocus(Qt::TabFocusReason);
}

QWidget* BriefingView::makeBody()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    switch (m_content.body()) {
    case BriefingContent::Body::sections: {
        // Fixes the order of the sections and which heading and colour go with which list. The
        // lists are pointers into m_content, which does not change while the body is built.
        const std::array sections{std::tuple(QStringLiteral("BREAKING"), &dangerOf, &m_content.breaking),
                                  std::tuple(QStringLiteral("DEPRECATED"), &orangeOf, &m_content.deprecated),
                                  std::tuple(QStringLiteral("NOTABLE"), &accentOf, &m_content.notable)};
        for (const auto& [label, colour, entries] : sections)
            if (!entries->isEmpty())
                column->addWidget(makeSection(label, colour, *entries));
        if (m_content.migrationURL) {
            auto* guide = new QuietButton(QStringLiteral("Migration guide"), smallText, std::nullopt, body);
            guide->setObjectName(QStringLiteral("briefingMigration"));
            // Reads the address at click time. It is still set then, because rebuild() hides this
            // button in the same call that replaces m_content.
            connect(guide, &KitButton::clicked, this, [this] { open(*m_content.migrationURL); });
            column->addWidget(guide, 0, Qt::AlignLeft);
        }
        break;
    }
    case BriefingContent::Body::nothingListed:
        column->addWidget(briefingText(m_content.nothingListedText(), smallText, StyledLabel::role(&Palette::ink2), body));
        break;
    case BriefingContent::Body::empty:
        column->addWidget(makeEmptyState());
        break;
    }
    return body;
}

// The section starts without a parent and gets one when makeBody() adds it to the body's column.
// The label is also the tail of the object name, as in "briefingSectionBREAKING".
QWidget* BriefingView::makeSection(const QString& label, QColor (*colour)(const Look&),
                                   const QList<BriefingContent::Entry>& entries)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("briefingSection") + label);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new StyledLabel(label, smallMono, colour, section));
    head->addWidget(new StyledLabel(QString::number(entries.size()), smallMono, StyledLabel::role(&Palette::dim), section));
    head->addStretch(1);
    column->addLayout(head);
    for (const BriefingContent::Entry& entry : entries)
        column->addWidget(makeCard(entry));
    return section;
}

// Stacks the title, the detail and a footer with version, symbols and notes link. For detail and
// symbols a missing value and an empty one are treated alike, so neither leaves a blank label.
QWidget* BriefingView::makeCard(const BriefingContent::Entry& entry)
{
    // One item of a release, on the page's ground colour.
    auto* card = new PaletteGround(&Palette::bg, 8);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(3);
    column->addWidget(briefingText(entry.item.title, itemTitle, StyledLabel::role(&Palette::ink), card));
    if (entry.item.detail && !entry.item.detail->isEmpty())
        column->addWidget(briefingText(*entry.item.detail, smallText, StyledLabel::role(&Palette::ink2), card));
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(new StyledLabel(entry.version, smallMono, StyledLabel::role(&Palette::dim), card));
    if (entry.item.symbols && !entry.item.symbols->isEmpty()) {
        auto* symbols = new StyledLabel(entry.item.symbols->join(QStringLiteral(", ")), smallMono,
                                        StyledLabel::role(&Palette::dim), card);
        // A long list of symbols is cut at its right end, which keeps the footer to one line.
        symbols->setElide(Qt::ElideRight);
        footer->addWidget(symbols);
    }
    if (entry.sourceURL) {
        auto* notes = new QuietButton(QStringLiteral("notes"), smallText, std::nullopt, card);
        notes->setObjectName(QStringLiteral("briefingNotes"));
        // A copy for the handler to keep, since entry refers into m_content, whose lists the next
        // rebuild() replaces.
        const QString link = *entry.sourceURL;
        connect(notes, &KitButton::clicked, this, [this, link] { open(link); });
        footer->addWidget(notes);
    }
    footer->addStretch(1);
    column->addLayout(footer);
    return card;
}

// An ask under way shows the waiting message without the pen. Otherwise a jump with a start
// version gets the pen beside the message, and one without it gets the message alone.
QWidget* BriefingView::makeEmptyState()
{
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* message = briefingText(m_ask.asking()
                                     ? QStringLiteral("Tavrin is reading the release notes. This fills in when it's done.")
                                     : QStringLiteral("No briefing for this jump yet. Tavrin writes one the first time someone asks."),
                                 smallText, StyledLabel::role(&Palette::dim), empty);
    message->setObjectName(QStringLiteral("briefingEmpty"));
    row->addWidget(message, 1, Qt::AlignTop);
    // The start version is part of what is asked for, and this check is what makes the dereference
    // of m_jump.from in the handler valid.
    if (m_jump.from && !m_ask.asking()) {
        auto* ask = new AskButton(empty);
        ask->setObjectName(QStringLiteral("briefingAsk"));
        connect(ask, &KitButton::clicked, this, [this, ask] {
            // Read before the ask starts, because a change it signals makes rebuild() hide this
            // button, and a hidden widget loses the focus.
            m_askHadKeyboard = ask->hasFocus();
            m_ask.ask(m_jump.registry, m_jump.packageName, *m_jump.from, m_jump.to);
        });
        row->addWidget(ask, 0, Qt::AlignTop);
    }
    column->addLayout(row);
    // A refusal stands below the message, and the pen is there again for another try once no ask
    // is running.
    if (m_ask.refusal()) {
        auto* refusal = briefingText(*m_ask.refusal(), smallText, StyledLabel::fixed(StackColor::stackOrange), empty);
        refusal->setObjectName(QStringLiteral("briefingRefusal"));
        column->addWidget(refusal);
    }
    return empty;
}

void BriefingView::open(const QString& link) const
{
    // Strict parsing turns a malformed address, such as one with a stray "%", into an invalid QUrl
    // instead of repairing it. Whatever decide() does not answer with open is dropped without a
    // message.
    const QUrl url(link, QUrl::StrictMode);
    if (AddressOpener::decide(url) == AddressOpener::Decision::open)
        m_openLink(url);
}

#include "moc_briefing_view.cpp"
