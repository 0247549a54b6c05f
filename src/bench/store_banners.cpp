#include "bench/store_banners.h"

#include "app/app_wide.h"
#include "platform/store/store_health.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

StoreBanners::StoreBanners(AppWide& wide, QWidget* parent)
    : QWidget(parent), m_wide(wide), m_inMemory(new QLabel), m_failure(new QLabel), m_agentProblem(new QLabel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::pair<QLabel*, const char*> banners[] = {
        {m_inMemory, "inMemoryBanner"}, {m_failure, "saveFailure"}, {m_agentProblem, "agentProblem"}};
    for (const auto& [banner, name] : banners) {
        banner->setObjectName(QLatin1StringView(name));
        banner->setWordWrap(true);
        // They quote the reasons the disk and the agents gave, as given.
        banner->setTextFormat(Qt::PlainText);
        banner->hide();
        column->addWidget(banner);
    }
    connect(&StoreHealth::shared(), &StoreHealth::inMemoryReasonChanged, this, &StoreBanners::showStoreHealth);
    connect(&StoreHealth::shared(), &StoreHealth::failureChanged, this, &StoreBanners::showStoreHealth);
    connect(&m_wide, &AppWide::changed, this, [this](AppWide::Field field) {
        // The warnings' colours come from the palette.
        if (field == AppWide::Field::themePreference || field == AppWide::Field::systemTheme ||
            field == AppWide::Field::tint)
            showStoreHealth();
    });
    showStoreHealth();
}

void StoreBanners::showStoreHealth()
{
    const Palette& palette = m_wide.palette();
    const QString warning = QStringLiteral("QLabel { background: %1; color: %2; padding: 8px 30px; }")
                                .arg(palette.danger.name(), palette.bg.name());
    const std::optional<QString> reason = StoreHealth::shared().inMemoryReason();
    m_inMemory->setVisible(reason.has_value());
    m_inMemory->setText(QStringLiteral("Nothing you change is being kept. ") + reason.value_or(QString()));

    const auto failure = StoreHealth::shared().failure();
    m_failure->setVisible(failure.has_value());
    if (failure)
        m_failure->setText(
            QStringLiteral("Your edits are not being kept: the last save failed at %1. %2")
                .arg(QLocale::system().toString(failure->at.toLocalTime(), QLocale::ShortFormat), failure->message));
    for (QLabel* banner : {m_inMemory, m_failure, m_agentProblem})
        banner->setStyleSheet(warning);
}

void StoreBanners::showAgentProblem(const std::optional<QString>& problem)
{
    m_agentProblem->setVisible(problem.has_value());
    m_agentProblem->setText(problem.value_or(QString()));
}

#include "moc_store_banners.cpp"
