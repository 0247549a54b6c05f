#include "stackview/package_tile.h"

#include "account/tavrin_client.h"
#include "platform/calendar.h"
#include "screenkit/eligibility_pill.h"
#include "screenkit/verdict_pill.h"
#include "stack/stack_color.h"
#include "stackview/confirm_badge.h"
#include "stackview/stack_chip.h"
#include "time/time_keeper.h"
#include "ui/icon_font.h"
#include "ui/kit_painting.h"
#include "ui/outside_text.h"
#include "ui/wrapped_text.h"

#include <QCache>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <cmath>

namespace {

constexpr double tileRadius = 16;
constexpr int tilePadding = 20;
constexpr int tileSpacing = 14;
constexpr int tileRowSpacing = 6;
constexpr int tileMinimumHeight = 190;
// The width a tile asks for outside a grid, the narrowest column of one.
constexpr int tilePreferredWidth = 260;

const GSFont tileLabelStyle = GSFont::label;
const GSFont tileVersionStyle = GSFontStyles::monoStyle(15, GSFont::TextStyle::title3, 0.06);
const GSFont tileNameStyle = GSFontStyles::semiStyle(15, GSFont::TextStyle::body);
const GSFont tileSummaryStyle = GSFont::small;

bool skippedLatest(const PackageSnapshot& package)
{
    return package.skippedVersion && package.latestVersion && *package.skippedVersion == *package.latestVersion;
}

// The tile's washed rounded ground. The stack's colours are drawn on its deep
// ground in either theme, so that its cream text reads on a light window too.
// Filling two large rounded shapes is most of a tile's painting, and the
// tiles of a grid share a few sizes and four washes: the grounds last made
// are kept and drawn whole.
const QImage& tileGround(QSize size, std::optional<PackageBump> bump, qreal ratio)
{
    constexpr int keptGrounds = 16;
    static QCache<QString, QImage> kept(keptGrounds);
    const QString key = QStringLiteral("%1 %2 %3 %4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(bump ? int(*bump) : -1)
                            .arg(ratio);
    if (const QImage* ground = kept.object(key))
        return *ground;
    auto* ground = new QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
    ground->setDevicePixelRatio(ratio);
    ground->fill(Qt::transparent);
    QPainter painter(ground);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(QPointF(0, 0), QSizeF(size));
    KitPainting::fillRounded(painter, shape, tileRadius, StackColor::stackDeep);
    KitPainting::fillRounded(painter, shape, tileRadius, PackageTile::washOf(bump));
    painter.end();
    kept.insert(key, ground);
    return *kept.object(key);
}

} // namespace

// The tile's content laid out as a column at one width: the heading row, the
// name, a row per version, the summary, then, held to the bottom of a tile
// taller than its content, the checked line and a failure. Every item keeps
// the size a label of the kit would take, so the tile reads as the kit does.
struct PackageTile::Face {
    struct Text {
        QRectF area;
        QStringList lines;
        int lineHeight = 0;
        QFont font;
        QColor colour;
        // Held to the bottom of the tile.
        bool sinks = false;
    };
    struct Chip {
        QRectF shape;
        QString text;
        StackChip::Style style;
        QFont font;
    };
    struct Pill {
        QRectF area;
        EligibilityPill::Content content;
    };

    int width = 0;
    double scale = 0;
    // The content's height with the padding, before the tile's minimum.
    int height = 0;
    QFont labelFont;
    std::optional<Pill> verdict;
    std::optional<Pill> skipped;
    QList<Chip> chips;
    QList<Text> texts;
};

PackageTile::PackageTile(PackageSnapshot package, Editing editing, AccountEnvironment environment,
                         std::function<void()> onRemoved, std::function<void()> onOpen, QWidget* parent)
    : KitButton(parent), m_package(std::move(package)), m_environment(std::move(environment)),
      m_onRemoved(std::move(onRemoved))
{
    setObjectName(QStringLiteral("packageTile"));
    setAccessibleName(m_package.packageName);
    QStringList shown{m_package.registry};
    if (m_package.installedVersion)
        shown.append(QStringLiteral("installed ") + *m_package.installedVersion);
    if (m_package.latestVersion)
        shown.append(QStringLiteral("latest ") + *m_package.latestVersion);
    if (!m_package.summary.isEmpty())
        shown.append(m_package.summary);
    setAccessibleDescription(shown.join(QStringLiteral(", ")));
    setToolTip(QStringLiteral("Click for the analysis and the commands"));
    setMinimumHeight(tileMinimumHeight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setEditing(editing);
    // In removal mode a click opens nothing, whether or not the tile shows yet.
    connect(this, &KitButton::clicked, this, [this, onOpen = std::move(onOpen)] {
        if (!m_editing)
            onOpen();
    });
}

const PackageTile::Face& PackageTile::face(int width) const
{
    const double scale = look().textScale;
    if (m_face && m_face->width == width && m_face->scale == scale)
        return *m_face;
    auto face = std::make_shared<Face>();
    face->width = width;
    face->scale = scale;
    const auto fontOf = [scale](const GSFont& style) { return GSFontModifier{style, scale}.font(); };
    face->labelFont = fontOf(tileLabelStyle);
    const int labelLine = WrappedText::lineHeight(GSFontModifier{tileLabelStyle, scale});
    const int inner = width - 2 * tilePadding;
    const bool skipped = skippedLatest(m_package);
    // The items of the column top down; the spacing goes between those shown.
    int y = tilePadding;
    bool first = true;
    const auto next = [&](int height) {
        if (!first)
            y += tileSpacing;
        first = false;
        const int top = y;
        y += height;
        return top;
    };
    // A text across the column, wrapped onto at most `maxLines` lines (0:
    // as many as it needs), or on one line as it is without any.
    enum class Hold { inColumn, atBottom };
    const auto text = [&](const QString& shown, const GSFont& style, QColor colour, std::optional<int> maxLines,
                          Hold hold) {
        const GSFontModifier styled{style, scale};
        const int line = WrappedText::lineHeight(styled);
        const QStringList lines =
            maxLines ? WrappedText::lines(shown, styled.font(), inner, *maxLines) : QStringList{shown};
        const int height = std::max<int>(1, int(lines.size())) * line;
        face->texts.append({QRectF(tilePadding, next(height), inner, height), lines, line, styled.font(),
                            colour, hold == Hold::atBottom});
    };

    // The heading: the pills from the leading edge, the registry at the
    // trailing one, each centred on the row.
    std::optional<EligibilityPill::Content> verdict;
    if (m_package.verdict && m_package.bump)
        verdict = VerdictPill::content(*m_package.verdict, 0);
    std::optional<EligibilityPill::Content> skippedPill;
    if (skipped)
        skippedPill = EligibilityPill::Content{QStringLiteral("\uF051"), QStringLiteral("skipped"), StackColor::stackSlate};
    const StackChip::Style registryStyle{.font = tileLabelStyle,
                                         .text = StackColor::stackDeep,
                                         .ground = StackColor::faded(StackColor::stackPaper, 0.7),
                                         .horizontalPadding = 9,
                                         .verticalPadding = 3};
    const QSize registry = StackChip::sizeFor(m_package.registry, registryStyle, face->labelFont);
    int headingHeight = registry.height();
    for (const auto& pill : {verdict, skippedPill})
        if (pill)
            headingHeight = std::max(headingHeight, EligibilityPill::sizeFor(*pill, face->labelFont).height());
    const int heading = next(headingHeight);
    int x = tilePadding;
    for (auto [content, slot] : {std::pair(verdict, &face->verdict), std::pair(skippedPill, &face->skipped)}) {
        if (!content)
            continue;
        const QSize size = EligibilityPill::sizeFor(*content, face->labelFont);
        *slot = Face::Pill{QRectF(x, heading + (headingHeight - size.height()) / 2, size.width(), size.height()), *content};
        x += size.width() + tileRowSpacing;
    }
    face->chips.append({QRectF(tilePadding + inner - registry.width(),
                               heading + (headingHeight - registry.height()) / 2, registry.width(), registry.height()),
                        m_package.registry, registryStyle, face->labelFont});
    text(m_package.packageName, tileNameStyle, StackColor::stackPaper, 2, Hold::inColumn);

    // A row per version: the chip, then what it is.
    const QColor versionColour = skipped ? StackColor::stackSlate : hueOf(m_package.bump);
    const QFont versionFont = fontOf(tileVersionStyle);
    const auto versionRow = [&](const QString& version, const QString& label, VersionMark mark) {
        const bool struck = mark == VersionMark::skipped;
        const StackChip::Style style{.font = tileVersionStyle,
                                     .text = StackColor::faded(versionColour, struck ? 0.75 : 1),
                                     .ground = StackColor::faded(StackColor::stackDeep, 0.7),
                                     .radius = 8,
                                     .strike = struck ? std::optional(StackColor::stackSlate) : std::nullopt};
        const QSize chip = StackChip::sizeFor(version, style, versionFont);
        const int labelWidth = int(std::ceil(KitPainting::textSize(label, face->labelFont).width()));
        const int rowHeight = std::max(chip.height(), labelLine);
        const int top = next(rowHeight);
        face->chips.append({QRectF(tilePadding, top + (rowHeight - chip.height()) / 2, chip.width(), chip.height()),
                            version, style, versionFont});
        face->texts.append({QRectF(tilePadding + chip.width() + tileRowSpacing, top + (rowHeight - labelLine) / 2,
                                   labelWidth, labelLine),
                            {label}, labelLine, face->labelFont, StackColor::stackPaper, false});
    };
    if (m_package.installedVersion)
        versionRow(*m_package.installedVersion, QStringLiteral("installed"), VersionMark::plain);
    if (m_package.latestVersion)
        versionRow(*m_package.latestVersion, QStringLiteral("latest"),
                   skipped ? VersionMark::skipped : VersionMark::plain);
    if (!m_package.summary.isEmpty())
        text(m_package.summary, tileSummaryStyle, StackColor::faded(StackColor::stackPaper, 0.6), 3, Hold::inColumn);
    if (m_package.lastChecked) {
        const QDateTime now = QDateTime::currentDateTime();
        text(QStringLiteral("\u21BB checked ") +
                 TimeKeeper::dayLabel(*m_package.lastChecked, now, Calendar::current()).toLower(),
             tileLabelStyle, StackColor::faded(StackColor::stackPaper, 0.5), std::nullopt, Hold::atBottom);
    }
    if (m_failure)
        text(*m_failure, tileLabelStyle, StackColor::stackRed, 0, Hold::atBottom);
    face->height = y + tilePadding;
    m_face = std::move(face);
    return *m_face;
}

int PackageTile::heightForWidth(int width) const
{
    return face(width).height;
}

QSize PackageTile::sizeHint() const
{
    return {tilePreferredWidth, std::max(tileMinimumHeight, heightForWidth(tilePreferredWidth))};
}

void PackageTile::setEditing(Editing editing)
{
    m_editing = editing == Editing::on;
    if (m_editing && !m_remove) {
        m_remove = new ConfirmBadge(ConfirmBadge::Idle::washed,
                                    QStringLiteral("Stop watching %1").arg(m_package.packageName), this);
        m_remove->setObjectName(QStringLiteral("packageTileRemove"));
        m_remove->setConfirming(m_confirming);
        m_remove->setEnabled(!m_working);
        connect(m_remove, &KitButton::clicked, this, &PackageTile::pressRemove);
        // Made after the tile took its place, the control would come last in
        // the window's Tab order: it follows its own tile.
        QWidget::setTabOrder(this, m_remove);
        resizeEvent(nullptr);
    }
    if (m_remove)
        m_remove->setVisible(m_editing);
}

QColor PackageTile::hueOf(std::optional<PackageBump> bump)
{
    if (!bump)
        return StackColor::stackGreen;
    switch (*bump) {
    case PackageBump::major:
        return StackColor::stackRed;
    case PackageBump::minor:
        return StackColor::stackOrange;
    case PackageBump::patch:
        return StackColor::stackYellow;
    }
    return StackColor::stackGreen;
}

QColor PackageTile::washOf(std::optional<PackageBump> bump)
{
    if (!bump)
        return StackColor::faded(StackColor::stackTeal, 0.2);
    return StackColor::faded(hueOf(bump), *bump == PackageBump::patch ? 0.25 : 0.3);
}

void PackageTile::pressRemove()
{
    // Only the removal control removes, and only once at a time.
    if (m_working || !m_remove)
        return;
    if (!m_confirming) {
        m_confirming = true;
        m_remove->setConfirming(true);
        resizeEvent(nullptr);
        return;
    }
    if (!m_environment.auth || !m_environment.transport) {
        showFailure(QStringLiteral("Sign in under Settings \u2192 Account first."));
        return;
    }
    m_working = true;
    m_remove->setEnabled(false);
    QPointer<PackageTile> self(this);
    const std::function<void()> onRemoved = m_onRemoved;
    TavrinClient(*m_environment.auth, *m_environment.transport)
        .deletePackage(m_package.id, m_environment.auth, [self, onRemoved](std::expected<void, SupabaseError> removed) {
            // The owner reads the stack again either way; a tile still shown
            // after a failure says why.
            if (self) {
                self->m_working = false;
                self->m_remove->setEnabled(true);
                self->showFailure(removed ? std::nullopt : std::optional(self->m_environment.problem(removed.error())));
            }
            onRemoved();
        });
}

void PackageTile::showFailure(std::optional<QString> failure)
{
    if (failure == m_failure)
        return;
    m_failure = std::move(failure);
    m_face.reset();
    updateGeometry();
    update();
}

void PackageTile::resizeEvent(QResizeEvent*)
{
    if (!m_remove)
        return;
    // Over the top trailing corner, 8 out to the right and 8 up, inside the
    // tile so that it stays clickable.
    const QSize size = m_remove->sizeHint();
    m_remove->setGeometry(width() - size.width(), 0, size.width(), size.height());
    m_remove->raise();
}

void PackageTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    painter.drawImage(QPointF(0, 0), tileGround(size(), m_package.bump, devicePixelRatioF()));
    if (isHovering())
        KitPainting::strokeRoundedInside(painter, shape, tileRadius, m_package.bump ? hueOf(m_package.bump) : StackColor::stackTeal);
    const Face& face = this->face(width());
    // What a tile taller than its content has left over goes above the
    // lines held to the bottom.
    const int sunk = std::max(0, height() - face.height);
    for (const auto& pill : {face.verdict, face.skipped})
        if (pill)
            EligibilityPill::paint(painter, pill->area, pill->content, face.labelFont);
    for (const Face::Chip& chip : face.chips)
        StackChip::paint(painter, chip.shape, chip.text, chip.style, chip.font);
    for (const Face::Text& text : face.texts) {
        painter.setFont(text.font);
        painter.setPen(text.colour);
        WrappedText::paint(painter, text.area.translated(0, text.sinks ? sunk : 0), text.lines, text.lineHeight,
                           Qt::AlignLeft);
    }
}

bool PackageTile::event(QEvent* event)
{
    // The skipped pill says which version was skipped and how to take it back.
    if (event->type() == QEvent::ToolTip && m_face && m_face->skipped) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_face->skipped->area.contains(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               OutsideText::tip(QStringLiteral("You skipped %1. Open the package to un-skip it.")
                                                    .arg(*m_package.skippedVersion)),
                               this, m_face->skipped->area.toAlignedRect());
            return true;
        }
    }
    return KitButton::event(event);
}

#include "moc_package_tile.cpp"
