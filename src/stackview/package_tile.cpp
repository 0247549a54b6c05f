#include "stackview/package_tile.h"

#include "account/tavrin_client.h"
#include "platform/calendar.h"
#include "stack/eligibility_pill.h"
#include "stack/stack_color.h"
#include "stack/verdict_pill.h"
#include "stackview/account_add.h"
#include "stackview/stack_box.h"
#include "time/time_keeper.h"
#include "ui/font_faces.h"
#include "ui/kit_painting.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

constexpr double tileRadius = 16;
constexpr int tileMinimumHeight = 190;

bool tileSkipsLatest(const PackageSnapshot& package)
{
    return package.skippedVersion && package.latestVersion && *package.skippedVersion == *package.latestVersion;
}

QColor tileHue(const std::optional<PackageBump>& bump)
{
    if (!bump)
        return StackColor::teal;
    switch (*bump) {
    case PackageBump::major:
        return StackColor::red;
    case PackageBump::minor:
        return StackColor::orange;
    case PackageBump::patch:
        return StackColor::yellow;
    }
    return StackColor::teal;
}

double tileFillOpacity(const std::optional<PackageBump>& bump)
{
    if (!bump)
        return 0.2;
    return *bump == PackageBump::patch ? 0.25 : 0.3;
}

QColor tileVersionColour(const PackageSnapshot& package)
{
    if (tileSkipsLatest(package))
        return StackColor::sage;
    return package.bump ? tileHue(package.bump) : StackColor::green;
}

// The remove button over the tile's corner: a cross, and "sure?" once pressed.
class TileRemoveButton : public KitButton {
public:
    explicit TileRemoveButton(QWidget* parent) : KitButton(parent) {}
    void setConfirming(bool confirming)
    {
        m_confirming = confirming;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        if (!m_confirming)
            return {22, 22};
        const QSizeF text = KitPainting::textSize(u"sure?"_s, styled(GSFont::label).font());
        return {std::max(22, int(std::ceil(text.width())) + 16), 22};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        KitPainting::fillRounded(painter, box, KitPainting::capsuleRadius(box),
                                 StackColor::faded(StackColor::red, m_confirming ? 1.0 : 0.7));
        painter.setPen(StackColor::paper);
        if (m_confirming) {
            painter.setFont(styled(GSFont::label).font());
            painter.drawText(box, Qt::AlignCenter, u"sure?"_s);
        } else {
            painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 11));
            painter.drawText(box, Qt::AlignCenter, QString(QChar(0xF00D)));
        }
    }

private:
    bool m_confirming = false;
};

// A version on its chip; the latest version the user skipped is struck
// through in slate.
class TileVersion : public StyledLabel {
public:
    TileVersion(const QString& version, const PackageSnapshot& package, bool struck, QWidget* parent)
        : StyledLabel(version, GSFont::figureSmall,
                      StyledLabel::fixed(StackColor::faded(tileVersionColour(package), struck ? 0.75 : 1.0)), parent),
          m_struck(struck)
    {
    }
    bool struck() const { return m_struck; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        StyledLabel::paintEvent(event);
        if (!m_struck)
            return;
        QPainter painter(this);
        painter.setPen(QPen(StackColor::sage, 1.5));
        const double middle = height() / 2.0;
        painter.drawLine(QPointF(0, middle), QPointF(width(), middle));
    }

private:
    bool m_struck;
};

} // namespace

PackageTile::PackageTile(PackageSnapshot package, Editing editing, AccountEnvironment environment, QDateTime now,
                         std::function<void()> onOpen, std::function<void()> onRemoved, QWidget* parent)
    : KitButton(parent), m_package(std::move(package)), m_editing(editing), m_environment(environment),
      m_onOpen(std::move(onOpen)), m_onRemoved(std::move(onRemoved))
{
    setObjectName(u"packageTile"_s);
    setAccessibleName(m_package.packageName);
    setToolTip(u"Click for the analysis and the commands"_s);
    setMinimumHeight(tileMinimumHeight);
    auto* column = new QVBoxLayout(this);
    // In removal mode the remove button takes the top corner.
    column->setContentsMargins(20, m_editing == Editing::yes ? 34 : 20, 20, 20);
    column->setSpacing(14);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    if (m_package.verdict && m_package.bump)
        heading->addWidget(new VerdictPill(*m_package.verdict, 0, this));
    if (tileSkipsLatest(m_package)) {
        auto* skipped = new EligibilityPill({QString(QChar(0xF051)), u"skipped"_s, StackColor::sage}, this);
        skipped->setToolTip(u"You skipped "_s + *m_package.skippedVersion + u". Open the package to un-skip it."_s);
        heading->addWidget(skipped);
    }
    heading->addStretch(1);
    auto* registry = new StackBox(StackBox::Direction::horizontal, QMargins(9, 3, 9, 3), 0, this);
    registry->setFill(StackColor::faded(StackColor::paper, 0.7));
    registry->items()->addWidget(
        new StyledLabel(m_package.registry, GSFont::label, StyledLabel::fixed(StackColor::ink), registry));
    heading->addWidget(registry);
    column->addLayout(heading);
    // The tile's words follow the theme's ink: the tinted fill lies over the
    // window's own ground, light or dark.
    auto* name = new StyledLabel(m_package.packageName, GSFont::subheading, StyledLabel::role(&Palette::ink), this);
    name->setWrapping(2);
    column->addWidget(name);

    const auto versionRow = [this, column](const QString& version, const QString& label, bool struck) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* chip = new StackBox(StackBox::Direction::horizontal, QMargins(8, 4, 8, 4), 8, this);
        chip->setFill(StackColor::faded(StackColor::ink, 0.7));
        chip->items()->addWidget(new TileVersion(version, m_package, struck, chip));
        row->addWidget(chip);
        row->addWidget(new StyledLabel(label, GSFont::label, StyledLabel::role(&Palette::ink), this));
        row->addStretch(1);
        column->addLayout(row);
    };
    if (m_package.installedVersion)
        versionRow(*m_package.installedVersion, u"installed"_s, false);
    if (m_package.latestVersion)
        versionRow(*m_package.latestVersion, u"latest"_s, tileSkipsLatest(m_package));
    if (!m_package.summary.isEmpty()) {
        auto* summary = new StyledLabel(m_package.summary, GSFont::small, StyledLabel::role(&Palette::ink2), this);
        summary->setWrapping(3);
        column->addWidget(summary);
    }
    column->addStretch(1);
    if (m_package.lastChecked) {
        const QString day = TimeKeeper::dayLabel(*m_package.lastChecked, now, Calendar::current()).toLower();
        column->addWidget(new StyledLabel(u"checked "_s + day, GSFont::label,
                                          StyledLabel::role(&Palette::dim), this));
    }
    m_failureLine = new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::danger), this);
    m_failureLine->setObjectName(u"tileFailure"_s);
    m_failureLine->setWrapping(0);
    m_failureLine->hide();
    column->addWidget(m_failureLine);

    if (m_editing == Editing::yes) {
        auto* remove = new TileRemoveButton(this);
        remove->setObjectName(u"tileRemove"_s);
        remove->setAccessibleName(u"Stop watching "_s + m_package.packageName);
        remove->setToolTip(remove->accessibleName());
        connect(remove, &KitButton::clicked, this, &PackageTile::removePressed);
        m_remove = remove;
    }
    connect(this, &KitButton::clicked, this, [this] {
        if (m_editing == Editing::no)
            m_onOpen();
    });
}

QSize PackageTile::sizeHint() const
{
    return QSize(260, std::max(tileMinimumHeight, layout()->sizeHint().height()));
}

void PackageTile::removePressed()
{
    if (m_working)
        return;
    if (!std::exchange(m_confirming, true)) {
        showRemoveState();
        return;
    }
    m_working = true;
    m_failure.reset();
    showRemoveState();
    const auto finish = [self = QPointer(this)](std::optional<QString> failure) {
        if (!self)
            return;
        self->m_onRemoved();
        self->m_working = false;
        self->m_failure = std::move(failure);
        self->showRemoveState();
    };
    if (!m_environment.auth || !m_environment.transport)
        return finish(AccountAdd::signInFirst);
    TavrinClient(*m_environment.auth, *m_environment.transport)
        .deletePackage(m_package.id, this, [finish](std::expected<void, SupabaseError> removed) {
            finish(removed ? std::nullopt : std::optional(removed.error().errorDescription()));
        });
}

void PackageTile::showRemoveState()
{
    if (auto* remove = static_cast<TileRemoveButton*>(m_remove)) {
        remove->setConfirming(m_confirming);
        remove->setEnabled(!m_working);
        remove->resize(remove->sizeHint());
        resizeEvent(nullptr);
    }
    m_failureLine->setText(m_failure.value_or(QString()));
    m_failureLine->setVisible(m_failure.has_value());
}

void PackageTile::resizeEvent(QResizeEvent* event)
{
    if (event)
        KitButton::resizeEvent(event);
    // In the top trailing corner, over the tile's items; a child cannot
    // reach past its tile, so it sits just inside the corner.
    if (m_remove) {
        m_remove->resize(m_remove->sizeHint());
        m_remove->move(width() - m_remove->width() - 6, 6);
        m_remove->raise();
    }
}

void PackageTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor hue = tileHue(m_package.bump);
    KitPainting::fillRounded(painter, rect(), tileRadius, StackColor::faded(hue, tileFillOpacity(m_package.bump)));
    if (isHovering() || hasFocus())
        KitPainting::strokeRoundedInside(painter, rect(), tileRadius, hue);
}
