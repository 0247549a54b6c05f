#include "settings/settings_window.h"

#include "app/app_wide.h"
#include "forge/forge_services.h"
#include "relay/relay_devices.h"
#include "settings/account_sign_in.h"
#include "settings/agent_section.h"
#include "settings/appearance_section.h"
#include "settings/categories_section.h"
#include "settings/clock_section.h"
#include "settings/connections_section.h"
#include "settings/files_section.h"
#include "settings/gate_section.h"
#include "settings/phone_section.h"
#include "settings/sample_projects_section.h"
#include "settings/settings_page.h"
#include "settings/settings_tabs.h"
#include "settings/sync_section.h"
#include "settings/tavrin_profile_section.h"
#include "settings/time_import_section.h"
#include "settings/unbuilt_section.h"
#include "ui/hairline.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QEvent>
#include <QVBoxLayout>

#include <utility>

#include <cmath>

namespace {

constexpr int tabsMarginDown = 8;

// The pages in order; each fills its page with its sections.
struct PageMaker {
    SettingsTabs::Tab tab;
    std::function<void(SettingsPage&, const SettingsEnvironment&)> fill;
};

QList<PageMaker> pageMakers()
{
    return {
        {{QStringLiteral("Appearance"), u'\uf042'},
         [](SettingsPage& page, const SettingsEnvironment& environment) {
             page.addSection(new AppearanceSection(environment.wide));
         }},
        {{QStringLiteral("Categories"), u'\uf02b'},
         [](SettingsPage& page, const SettingsEnvironment& environment) {
             page.addSection(new CategoriesSection(environment.context));
             page.addRule();
             page.addSection(new SampleProjectsSection(environment.context));
         }},
        {{QStringLiteral("Connections"), u'\uf0c1'},
         [](SettingsPage& page, const SettingsEnvironment& environment) {
             if (ForgeServices* forges = environment.wide.forges())
                 page.addSection(new ConnectionsSection(forges->auth(), environment.wide, environment.runsAsRoot));
             else
                 page.addSection(new UnbuiltSection(QStringLiteral("CONNECTIONS"), ForgeServices::absentMessage()));
         }},
        {{QStringLiteral("Review"), u'\uf06e'},
         [](SettingsPage& page, const SettingsEnvironment& environment) {
             page.addSection(new GateSection(environment.wide));
         }},
        {{QStringLiteral("Files"), u'\uf15c'},
         [](SettingsPage& page, const SettingsEnvironment& environment) {
             page.addSection(new FilesSection(DefaultOpeners(environment.wide.defaults()),
                                              QCoreApplication::applicationFilePath()));
         }},
        {{QStringLiteral("Account"), u'\uf2bd'},
         [](SettingsPage& page, const SettingsEnvironment& environment) {
             if (SupabaseAuth* account = environment.wide.account())
                 page.addSection(new AccountSignIn(*account, environment.wide,
                                                   [account, &wide = environment.wide, &context = environment.context] {
                                                       return new SyncSection(*account, wide, context);
                                                   }));
             page.addRule();
             page.addSection(new PhoneSection(environment.wide.defaults(), environment.wide.account(),
                                              environment.devices));
             page.addSection(new TavrinProfileSection(environment.wide.account()));
         }},
        {{QStringLiteral("AI Access"), u'\ue2ca'},
         [](SettingsPage& page, const SettingsEnvironment& environment) {
             page.addSection(new AgentSection(environment, QCoreApplication::applicationFilePath()));
         }},
        {{QStringLiteral("Time"), u'\uf2f2'},
         [](SettingsPage& page, const SettingsEnvironment& environment) {
             page.addSection(new ClockSection(environment.wide, QCoreApplication::applicationFilePath()));
             page.addRule();
             page.addSection(new TimeImportSection(environment.context));
         }},
    };
}

} // namespace

SettingsWindow::SettingsWindow(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window), m_environment(environment), m_stack(new QStackedWidget)
{
    setObjectName(QStringLiteral("settings-window"));
    const QList<PageMaker> makers = pageMakers();
    QList<SettingsTabs::Tab> tabs;
    for (const PageMaker& maker : makers) {
        tabs.append(maker.tab);
        auto* page = new SettingsPage;
        maker.fill(*page, m_environment);
        m_pages.append(page);
        m_stack->addWidget(page);
    }
    m_tabs = new SettingsTabs(tabs);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, tabsMarginDown, 0, 0);
    column->setSpacing(tabsMarginDown);
    column->addWidget(m_tabs, 0, Qt::AlignHCenter);
    column->addWidget(new Hairline(Qt::Horizontal));
    column->addWidget(m_stack);

    connect(m_tabs, &SettingsTabs::segmentClicked, this, &SettingsWindow::showPage);
    connect(&m_environment.wide, &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::textScale)
            followTextScale();
    });
    followTextScale();
}

bool SettingsWindow::event(QEvent* event)
{
    // The window opens with the keyboard shown on the page bar, so the first
    // key lands somewhere the user can see. Later activations give back
    // whatever the keyboard was on.
    if (event->type() == QEvent::WindowActivate && !std::exchange(m_keyboardPlaced, true) &&
        (!focusWidget() || focusWidget() == this))
        m_tabs->setFocus(Qt::TabFocusReason);
    return QWidget::event(event);
}

int SettingsWindow::currentIndex() const
{
    return m_stack->currentIndex();
}

void SettingsWindow::showPage(int index)
{
    m_tabs->setCurrentIndex(index);
    m_stack->setCurrentIndex(index);
}

void SettingsWindow::followTextScale()
{
    const double scale = m_environment.wide.textScale();
    const int height = int(std::lround(pageHeight * scale));
    for (SettingsPage* page : std::as_const(m_pages))
        page->setFixedHeight(height);
    m_stack->setFixedHeight(height);
    const int width = std::max(int(std::lround(pageWidth * scale)), m_tabs->sizeHint().width());
    layout()->invalidate();
    setFixedSize(width, layout()->sizeHint().height());
}

#include "moc_settings_window.cpp"
