/*
 * Builds and paints one project's card. The constructor copies the card, splits its packages by
 * verdict and stacks the parts from top to bottom: a header, the caller's summary if there is one,
 * and a lower part that goes into a scroll when the shape is fixed. The static functions turn a
 * StackCard into counts, notes and chip texts without needing a view, so a caller can work out a
 * summary first and hand it in. The contents are laid down once, in the constructor, so a changed
 * card needs a new view.
 */
#include "stackview/stack_project_card_view.h"

#include "model/category.h"
#include "model/project.h"
#include "stack/stack_color.h"
#include "stackview/stack_card_groups.h"
#include "ui/colour_dot.h"
#include "ui/flow_row.h"
#include "ui/font_faces.h"
#include "ui/kit_painting.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr double cardRadius = 16;
// The header, the summary and the lower part all take this as their left and right margin, which
// keeps their edges in line.
constexpr int cardPadding = 24;
constexpr int freeCardWidth = 360;

// A note on why some packages show versions only: an info glyph and the text
// in a faint slate box.
class CardNote : public KitWidget {
public:
    CardNote(const QString& text, QWidget* parent) : KitWidget(parent)
    {
        setObjectName(u"cardNote"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(13, 11, 13, 11);
        row->setSpacing(9);
        auto* glyph = new StyledLabel(
            QString(QChar(0xF05A)),
            GSFont{QString::fromLatin1(FontFaces::iconSolid), 11, false, 0, std::nullopt, GSFont::TextStyle::caption},
            StyledLabel::fixed(StackColor::stackSlate), this);
        // Aligned to the top and one pixel down, the glyph stays beside the first line however
        // many lines the note takes.
        glyph->setContentsMargins(0, 1, 0, 0);
        row->addWidget(glyph, 0, Qt::AlignTop);
        auto* label = new StyledLabel(text, GSFont::small,
                                      StyledLabel::fixed(StackColor::faded(StackColor::stackPaper, 0.72)), this);
        label->setWrapping(0);
        row->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, rect(), 8, StackColor::faded(StackColor::stackMist, 0.22));
        KitPainting::strokeRoundedInside(painter, rect(), 8, StackColor::faded(StackColor::stackSlate, 0.28));
    }
};

// "repo" or "manual" in deep teal on a cream capsule.
class SourcePill : public KitWidget {
public:
    SourcePill(QString text, QWidget* parent) : KitWidget(parent), m_text(std::move(text))
    {
        setObjectName(u"sourcePill"_s);
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Adds 8 at each side and 2 above and below the text, rounding up so that no letter is cut: a
    // text of 27.3 by 13.2 gives 28 + 16 = 44 by 14 + 4 = 18. The 8 has to match the inset in
    // paintEvent.
    QSize sizeHint() const override
    {
        const QSizeF text = KitPainting::textSize(m_text, styled(GSFont::label).font());
        return {int(std::ceil(text.width())) + 16, int(std::ceil(text.height())) + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        KitPainting::fillRounded(painter, area, KitPainting::capsuleRadius(area),
                                 StackColor::faded(StackColor::stackPaper, 0.7));
        KitPainting::drawText(painter, area.adjusted(8, 0, -8, 0), m_text, styled(GSFont::label).font(),
                              StackColor::stackDeep);
    }

private:
    QString m_text;
};

StyledLabel* sageChip(const QString& text, QWidget* parent)
{
    return new StyledLabel(text, GSFont::monoTiny, StyledLabel::fixed(StackColor::stackSlate), parent);
}

} // namespace

// m_split is built from m_card, and m_quiet from both. Members are initialised in the order the
// header declares them, so m_card, m_split and m_quiet must keep that order there.
StackProjectCardView::StackProjectCardView(const StackCard& card, Options options, QWidget* parent)
    : KitButton(parent), m_card(card), m_options(std::move(options)),
      m_split(m_card.packages, m_card.hasRepo() ? RepoKnown::yes : RepoKnown::no), m_quiet(isQuiet(m_card, m_split))
{
    setObjectName(u"stackCard"_s);
    setToolTip(u"Click for every package on this project"_s);
    setAccessibleName(m_card.name);
    setCursor(Qt::PointingHandCursor);
    // A free card's hint is also its least height, so a layout does not squeeze what it holds. A
    // fixed card can be made smaller, since its lower part scrolls.
    setSizePolicy(QSizePolicy::Preferred,
                  m_options.shape == Shape::fixed ? QSizePolicy::Preferred : QSizePolicy::Minimum);

    // The column adds no gaps; the header and the summary each bring 14 of their own as a bottom
    // margin.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    if (m_options.summary) {
        auto* summary = new QWidget(this);
        auto* box = new QVBoxLayout(summary);
        box->setContentsMargins(cardPadding, 0, cardPadding, 14);
        // Adding the summary to this layout makes it a descendant of the card, which then deletes
        // it. One summary widget can therefore serve only one card.
        box->addWidget(m_options.summary);
        column->addWidget(summary);
    }
    QWidget* lower = makeLower();
    if (m_options.shape == Shape::fixed) {
        m_scroll = new QuietScroll(this);
        m_scroll->setTint(StackColor::stackPaper);
        m_scroll->setThumbWidth(2.4);
        m_scroll->setContent(lower);
        // The stretch gives the scroll whatever height the header and summary leave.
        column->addWidget(m_scroll, 1);
    } else {
        column->addWidget(lower);
    }
    connect(this, &KitButton::clicked, this, [this] {
        if (m_options.onOpen)
            m_options.onOpen();
    });
}

QWidget* StackProjectCardView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(cardPadding, cardPadding, cardPadding, 14);
    row->setSpacing(8);
    // The dot needs both a bench project and its category; otherwise the row starts with the name.
    // The colour is copied into the lambda, so painting does not go back to the project.
    if (m_card.bench && m_card.bench->category()) {
        const QColor border = m_card.bench->category()->hue().border;
        row->addWidget(new ColourDot(
                           8, [border](const Look&) { return border; }, header),
                       0, Qt::AlignVCenter);
    }
    auto* name = new StyledLabel(m_card.name, GSFont::subheading, StyledLabel::fixed(StackColor::stackPaper), header);
    name->setObjectName(u"cardName"_s);
    name->setElide(Qt::ElideRight);
    // Takes the room that the actions and the pill leave, so a long name is elided before they are
    // pushed out.
    row->addWidget(name, 1);
    row->addSpacing(6);
    for (QWidget* action : std::as_const(m_options.actions)) {
        // The header takes ownership of the caller's widgets here, in the order they were listed.
        action->setParent(header);
        row->addWidget(action);
    }
    row->addWidget(new SourcePill(m_card.repo ? u"repo"_s : u"manual"_s, header));
    return header;
}

// Returns a widget without a parent; the constructor gives it one, through the scroll or the
// column. It also sets m_groups, which is null until then.
QWidget* StackProjectCardView::makeLower()
{
    auto* lower = new QWidget;
    auto* column = new QVBoxLayout(lower);
    column->setContentsMargins(cardPadding, 0, cardPadding, cardPadding);
    column->setSpacing(14);
    for (const QString& note : notes(m_card))
        column->addWidget(new CardNote(note, lower));
    m_groups = new StackCardGroups(m_split, m_card.repo,
                                   m_options.single ? StackCardGroups::Reach::single : StackCardGroups::Reach::grid,
                                   m_options.openInTerminal, lower);
    // A hidden widget takes neither room nor spacing in a box layout, so a card without groups
    // shows no double gap between its notes and chips.
    if (m_groups->isEmpty())
        m_groups->hide();
    column->addWidget(m_groups);

    auto* chipsRow = new FlowRow(12);
    for (const QString& chip : chips(m_card))
        chipsRow->addWidget(sageChip(chip, lower));
    column->addLayout(chipsRow);
    if (m_card.repo) {
        StyledLabel* key = sageChip(*m_card.repo, lower);
        key->setObjectName(u"repoKey"_s);
        // Cut in the middle, a long key still shows its start and its end.
        key->setElide(Qt::ElideMiddle);
        column->addWidget(key);
    }
    // Keeps the parts together at the top when the lower part is given more height than it needs.
    column->addStretch(1);
    return lower;
}

// Copies the card's own counts and sizes the split's lists. Packages ready together and those
// ready separately count as one number: 3 and 2 give a ready of 5.
ProjectRollup StackProjectCardView::rollup(const StackCard& card, const UpgradeSplit& split)
{
    return ProjectRollup{.major = card.major,
                         .minor = card.minor,
                         .patch = card.patch,
                         .current = card.current,
                         .pending = card.pending,
                         .skipped = card.skipped,
                         .ready = int(split.ready.size() + split.readySeparately.size()),
                         .blocked = int(split.blocked.size())};
}

// A card without a repository gets the typed by hand note in place of those on scanning and
// lockfiles. With a repository both of the latter can appear, and the registry note can follow in
// either case.
QStringList StackProjectCardView::notes(const StackCard& card)
{
    QStringList notes;
    if (!card.repo) {
        notes.append(u"Typed by hand, so no lockfile can be read. These are tracked for new releases, not analysed for "
                     "what blocks an upgrade."_s);
    } else {
        if (!card.isScanned)
            notes.append(u"Not in your scan list, so this repository isn't read. These are the versions from the last "
                         "scan that included it, with no verdicts. Tick it under the sliders icon, Configure "
                         "repository scan, to have it read again."_s);
        if (!card.missingLockfileFor.isEmpty())
            notes.append(u"No lockfile committed for "_s + card.missingLockfileFor.join(u" or "_s) +
                         u". Upgrade analysis reads the lockfile to see what constrains each package, so those show "
                         "versions only."_s);
    }
    if (const QStringList labels = card.trackedRegistryLabels(); !labels.isEmpty())
        notes.append(labels.join(u" and "_s) +
                     u" packages here are tracked for new releases, but not analysed for what blocks an upgrade. Open "
                     "one for the reason."_s);
    return notes;
}

// The order is registries, runtimes as name and version, lockfiles, the missing lockfile mark and
// the total. Counts of 1 major, 2 minor, 3 patch, 10 current and 1 pending end the row with "17
// tracked"; skipped is not part of the sum.
QStringList StackProjectCardView::chips(const StackCard& card)
{
    QStringList chips = card.registries;
    for (auto entry = card.runtime.cbegin(); entry != card.runtime.cend(); ++entry)
        chips.append(entry.key() + u' ' + entry.value());
    chips += card.lockfiles;
    if (!card.missingLockfileFor.isEmpty())
        chips.append(u"no lockfile"_s);
    chips.append(QString::number(card.major + card.minor + card.patch + card.current + card.pending) + u" tracked"_s);
    return chips;
}

// One reason is enough: a card with upgrades to show is still quiet when a lockfile is missing.
bool StackProjectCardView::isQuiet(const StackCard& card, const UpgradeSplit& split)
{
    return split.isEmpty() || !card.repo || !card.missingLockfileFor.isEmpty();
}

// Width over height is 0.8, so a fixed card 360 wide is 360 / 0.8 = 450 high. The grid of projects
// sizes its cards by this too.
int StackProjectCardView::heightForWidth(int width) const
{
    return m_options.shape == Shape::fixed ? int(std::lround(width / aspect)) : KitButton::heightForWidth(width);
}

QSize StackProjectCardView::sizeHint() const
{
    if (m_options.shape == Shape::fixed)
        return {freeCardWidth, heightForWidth(freeCardWidth)};
    return KitButton::sizeHint();
}

// The ground is a thin tint, so what lies behind the card shows through. Hovering adds an outline
// inside the edge, which leaves the size unchanged.
void StackProjectCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    KitPainting::fillRounded(painter, area, cardRadius,
                             StackColor::faded(StackColor::stackTeal, m_quiet ? 0.06 : 0.14));
    if (isHovering())
        KitPainting::strokeRoundedInside(painter, area, cardRadius, StackColor::faded(StackColor::stackTeal, 0.35));
}

#include "moc_stack_project_card_view.cpp"
