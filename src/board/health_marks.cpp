#include "board/health_marks.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "platform/store/store_health.h"
#include "ui/font_faces.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/status_colors.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

// Marks are drawn at a fixed size whatever the text scale.
constexpr double markSize = 11;
constexpr int healthMarkSpacing = 12;

QFont markFont()
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), markSize);
}

// One glyph of the icon font in a colour of the look, sized to the glyph.
template <class Base> class MarkGlyph : public Base {
public:
    using Color = std::function<QColor(const Palette&)>;

    MarkGlyph(QChar glyph, QWidget* parent) : Base(parent), m_glyph(glyph) {}

    void setColor(Color color)
    {
        m_color = std::move(color);
        this->update();
    }
    QSize sizeHint() const override
    {
        const QSizeF size = KitPainting::textSize(m_glyph, markFont());
        return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitPainting::drawText(painter, this->rect(), m_glyph, markFont(), m_color(this->look().palette));
    }

private:
    QString m_glyph;
    Color m_color = [](const Palette& palette) { return palette.dim; };
};

QColor markAmber(const Palette&)
{
    return themeAmber(Theme::dark);
}

} // namespace

HealthMarks::HealthMarks(AppWide& wide, QWidget* parent) : KitWidget(parent), m_wide(wide)
{
    setObjectName(QStringLiteral("healthMarks"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(healthMarkSpacing);
    auto* store = new MarkGlyph<KitWidget>(QChar(0xF071), this);
    store->setColor([](const Palette& palette) { return palette.danger; });
    m_storeMark = store;
    auto* code = new MarkGlyph<KitButton>(QChar(0xF084), this);
    code->setColor(&markAmber);
    m_codeMark = code;
    auto* sync = new MarkGlyph<KitWidget>(QChar(0xF0C2), this);
    sync->setColor([this](const Palette& palette) { return m_account.isAmber ? markAmber(palette) : palette.dim; });
    m_syncMark = sync;
    for (QWidget* mark : {m_storeMark, static_cast<QWidget*>(m_codeMark), m_syncMark})
        row->addWidget(mark, 0, Qt::AlignVCenter);
    m_storeMark->setObjectName(QStringLiteral("storeMark"));
    m_codeMark->setObjectName(QStringLiteral("codeMark"));
    m_syncMark->setObjectName(QStringLiteral("syncMark"));
    connect(m_codeMark, &KitButton::clicked, this, [this] {
        if (m_openSettings)
            m_openSettings();
    });

    connect(&StoreHealth::shared(), &StoreHealth::failureChanged, this, &HealthMarks::follow);
    connect(&m_wide, &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::syncTrouble || field == AppWide::Field::lastCloudSyncAt
            || field == AppWide::Field::isStreamConnected)
            follow();
    });
    if (SupabaseAuth* account = m_wide.account())
        connect(account, &SupabaseAuth::phaseChanged, this, &HealthMarks::follow);
    follow();
}

bool HealthMarks::showsStoreMark() const
{
    return StoreHealth::shared().failure().has_value();
}

QString HealthMarks::storeTooltip() const
{
    const std::optional<StoreHealth::Failure> failure = StoreHealth::shared().failure();
    if (!failure)
        return QString();
    const QString at = QLocale::system().toString(failure->at.toLocalTime().time(), QLocale::ShortFormat);
    return QStringLiteral("A save didn't go through at %1: %2 Edits since may not be kept. Help ▸ Copy Diagnostics "
                          "has the details.")
        .arg(at, failure->message);
}

void HealthMarks::follow()
{
    m_storeMark->setVisible(showsStoreMark());
    m_storeMark->setToolTip(storeTooltip());
    m_storeMark->setAccessibleName(showsStoreMark() ? QStringLiteral("A save failed") : QString());

    m_account = AccountMark::of(m_wide.account(), m_wide, QDateTime::currentDateTimeUtc());
    m_codeMark->setVisible(m_account.kind == AccountMark::Kind::code);
    m_syncMark->setVisible(m_account.kind == AccountMark::Kind::sync);
    m_syncMark->update();
    for (QWidget* mark : {static_cast<QWidget*>(m_codeMark), m_syncMark}) {
        mark->setToolTip(m_account.tooltip);
        mark->setAccessibleName(m_account.name);
    }
    updateGeometry();
}

#include "moc_health_marks.cpp"
