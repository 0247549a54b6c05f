#include "stackview/package_tile.h"

#include "account/tavrin_client.h"
#include "platform/calendar.h"
#include "stack/eligibility_pill.h"
#include "ui/icon_font.h"
#include "stack/stack_color.h"
#include "stack/verdict_pill.h"
#include "stackview/confirm_badge.h"
#include "stackview/stack_chip.h"
#include "time/time_keeper.h"
#include "ui/kit_painting.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>

namespace {

constexpr double tileRadius = 16;
constexpr int tilePadding = 20;
constexpr int tileMinimumHeight = 190;

const GSFont tileLabelStyle = GSFont::label;
const GSFont tileVersionStyle = GSFontStyles::monoStyle(15, GSFont::TextStyle::title3, 0.06);
const GSFont tileNameStyle = GSFontStyles::semiStyle(15, GSFont::TextStyle::body);
const GSFont tileSummaryStyle = GSFont::small;

bool skippedLatest(const PackageSnapshot& package)
{
    return package.skippedVersion && package.latestVersion && *package.skippedVersion == *package.latestVersion;
}

StyledLabel* paperLabel(const QString& text, const GSFont& font, double opacity, QWidget* parent)
{
    return new StyledLabel(text, font, StyledLabel::fixed(StackColor::faded(StackColor::paper, opacity)), parent);
}

} // namespace

PackageTile::PackageTile(PackageSnapshot package, Editing editing, AccountEnvironment environment,
                         std::function<void()> onRemoved, std::function<void()> onOpen, QWidget* parent)
    : KitButton(parent), m_package(std::move(package)), m_environment(std::move(environment)),
      m_onRemoved(std::move(onRemoved))
{
    setObjectName(QStringLiteral("packageTile"));
    setAccessibleName(m_package.packageName);
    setToolTip(QStringLiteral("Click for the analysis and the commands"));
    setMinimumHeight(tileMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const bool skipped = skippedLatest(m_package);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(tilePadding, tilePadding, tilePadding, tilePadding);
    column->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    if (m_package.verdict && m_package.bump)
        heading->addWidget(new VerdictPill(*m_package.verdict, 0, this));
    if (skipped) {
        auto* pill = new EligibilityPill({QStringLiteral("\uF051"), QStringLiteral("skipped"), StackColor::sage}, this);
        pill->setToolTip(QStringLiteral("You skipped %1. Open the package to un-skip it.").arg(*m_package.skippedVersion));
        heading->addWidget(pill);
    }
    heading->addStretch(1);
    heading->addWidget(new StackChip(m_package.registry, {.font = tileLabelStyle,
                                                          .text = StackColor::ink,
                                                          .ground = StackColor::faded(StackColor::paper, 0.7),
                                                          .horizontalPadding = 9,
                                                          .verticalPadding = 3},
                                     this));
    column->addLayout(heading);
    auto* name = paperLabel(m_package.packageName, tileNameStyle, 1, this);
    name->setWrapping(2);
    column->addWidget(name);

    const QColor versionColour = skipped ? StackColor::sage : hueOf(m_package.bump);
    const auto versionRow = [&](const QString& version, const QString& label, bool struck) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* chip = new StackChip(version, {.font = tileVersionStyle,
                                             .text = StackColor::faded(versionColour, struck ? 0.75 : 1),
                                             .ground = StackColor::faded(StackColor::ink, 0.7),
                                             .radius = 8,
                                             .strike = struck ? std::optional(StackColor::sage) : std::nullopt},
                                   this);
        row->addWidget(chip);
        row->addWidget(paperLabel(label, tileLabelStyle, 1, this));
        row->addStretch(1);
        column->addLayout(row);
    };
    if (m_package.installedVersion || m_package.latestVersion) {
        if (m_package.installedVersion)
            versionRow(*m_package.installedVersion, QStringLiteral("installed"), false);
        if (m_package.latestVersion)
            versionRow(*m_package.latestVersion, QStringLiteral("latest"), skipped);
    }
    if (!m_package.summary.isEmpty()) {
        auto* summary = paperLabel(m_package.summary, tileSummaryStyle, 0.6, this);
        summary->setWrapping(3);
        column->addWidget(summary);
    }
    column->addStretch(1);
    if (m_package.lastChecked) {
        const QDateTime now = QDateTime::currentDateTime();
        column->addWidget(paperLabel(
            QStringLiteral("\u21BB checked ") +
                TimeKeeper::dayLabel(*m_package.lastChecked, now, Calendar::current()).toLower(),
            tileLabelStyle, 0.5, this));
    }
    m_failureLine = new StyledLabel(QString(), tileLabelStyle, StyledLabel::fixed(StackColor::red), this);
    m_failureLine->setWrapping(0);
    m_failureLine->hide();
    column->addWidget(m_failureLine);

    m_remove = new ConfirmBadge(ConfirmBadge::Idle::washed,
                                QStringLiteral("Stop watching %1").arg(m_package.packageName), this);
    m_remove->setObjectName(QStringLiteral("packageTileRemove"));
    setEditing(editing);
    connect(m_remove, &KitButton::clicked, this, &PackageTile::pressRemove);
    // In removal mode a click opens nothing, whether or not the tile shows yet.
    connect(this, &KitButton::clicked, this, [this, onOpen = std::move(onOpen)] {
        if (m_remove->isHidden())
            onOpen();
    });
}

void PackageTile::setEditing(Editing editing)
{
    m_remove->setVisible(editing == Editing::on);
}

QColor PackageTile::hueOf(std::optional<PackageBump> bump)
{
    if (!bump)
        return StackColor::green;
    switch (*bump) {
    case PackageBump::major:
        return StackColor::red;
    case PackageBump::minor:
        return StackColor::orange;
    case PackageBump::patch:
        return StackColor::yellow;
    }
    return StackColor::green;
}

QColor PackageTile::washOf(std::optional<PackageBump> bump)
{
    if (!bump)
        return StackColor::faded(StackColor::teal, 0.2);
    return StackColor::faded(hueOf(bump), *bump == PackageBump::patch ? 0.25 : 0.3);
}

void PackageTile::pressRemove()
{
    if (m_working)
        return;
    if (!m_confirming) {
        m_confirming = true;
        m_remove->setConfirming(true);
        resizeEvent(nullptr);
        return;
    }
    if (!m_environment.auth || !m_environment.transport) {
        m_failure = QStringLiteral("Sign in under Settings \u2192 Account first.");
        m_failureLine->setText(*m_failure);
        m_failureLine->show();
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
                self->m_failure = removed ? std::nullopt : std::optional(removed.error().errorDescription());
                self->m_failureLine->setText(self->m_failure.value_or(QString()));
                self->m_failureLine->setVisible(self->m_failure.has_value());
            }
            onRemoved();
        });
}

void PackageTile::resizeEvent(QResizeEvent*)
{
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
    // The stack's colours are drawn on its deep ground in either theme, so
    // that its cream text reads on a light window too.
    KitPainting::fillRounded(painter, shape, tileRadius, StackColor::ink);
    KitPainting::fillRounded(painter, shape, tileRadius, washOf(m_package.bump));
    if (isHovering())
        KitPainting::strokeRoundedInside(painter, shape, tileRadius, m_package.bump ? hueOf(m_package.bump) : StackColor::teal);
}
