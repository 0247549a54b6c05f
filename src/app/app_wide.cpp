#include "app/app_wide.h"

#include "agents/agents_at_work.h"
#include "agents/claude_sessions.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "ui/system_appearance.h"
#include "ui/system_motion.h"
#include "ui/text_scale.h"

#include <QGuiApplication>

#include <cmath>

namespace {

constexpr int readStatusSeconds = 5;
constexpr int cloudStatusSeconds = 6;
constexpr qint64 elsewhereHorizonSeconds = 12 * 60 * 60;
constexpr qint64 staleReadSeconds = 60;

template <RawTextEnum E> E enumValue(const Defaults& defaults, QStringView key, E absent)
{
    const std::optional<QString> text = defaults.stringValue(key);
    return text ? fromRawText<E>(*text).value_or(absent) : absent;
}

} // namespace

AppWide::AppWide(Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_serviceWatch(defaults, m_transport)
{
    m_readStatusClearing.setSingleShot(true);
    m_readStatusClearing.setInterval(readStatusSeconds * 1000);
    connect(&m_readStatusClearing, &QTimer::timeout, this, [this] { setReadStatus(std::nullopt); });
    m_cloudStatusClearing.setSingleShot(true);
    m_cloudStatusClearing.setInterval(cloudStatusSeconds * 1000);
    connect(&m_cloudStatusClearing, &QTimer::timeout, this, [this] { setCloudStatus(std::nullopt); });
    load();
    stampPolicy();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_appearance = std::make_unique<SystemAppearance>();
        m_systemTheme = m_appearance->theme();
        connect(m_appearance.get(), &SystemAppearance::themeChanged, this, &AppWide::setSystemTheme);
        m_motion = std::make_unique<SystemMotion>();
        m_systemMotion = m_motion->motion();
        connect(m_motion.get(), &SystemMotion::motionChanged, this, &AppWide::setSystemMotion);
    }
}

AppWide::~AppWide()
{
    if (m_agentContactHeld)
        write(DefaultsKeys::lastAgentContactAt, m_lastAgentContactAt);
}

void AppWide::setChats(HeadlessSessions* chats)
{
    m_chats = chats;
    if (m_agents)
        m_agents->setChats(chats);
}

AgentsAtWork& AppWide::agents()
{
    if (!m_agents) {
        m_agents = std::make_unique<AgentsAtWork>(ClaudeSessions::shared());
        m_agents->setChats(m_chats);
    }
    return *m_agents;
}

void AppWide::load()
{
    m_themePreference = enumValue(m_defaults, DefaultsKeys::theme, ThemePreference::dark);
    m_tint = enumValue(m_defaults, DefaultsKeys::tint, Tint::tavrin);
    m_listSort = enumValue(m_defaults, DefaultsKeys::listSort, ProjectSort::stage);
    m_listSortAscending =
        m_defaults.boolValue(DefaultsKeys::listSortAscending).value_or(DefaultsKeys::listSortAscendingAbsent);
    m_githubLogin = m_defaults.stringValue(DefaultsKeys::githubLogin);
    m_lastReadAt = m_defaults.dateValue(DefaultsKeys::lastReadAt);
    m_lastAgentContactAt = m_defaults.dateValue(DefaultsKeys::lastAgentContactAt);
    m_textScale = TextScale::loaded(m_defaults.doubleValue(DefaultsKeys::textScale).value_or(0));
    m_mergeMethod = enumValue(m_defaults, DefaultsKeys::mergeMethod, MergeMethod::squash);
    // Only a whole number is a number of hours; anything else reads as absent.
    const std::optional<double> hours = m_defaults.doubleValue(DefaultsKeys::coolingHours);
    m_coolingHours = hours && std::trunc(*hours) == *hours
                        ? m_defaults.intValue(DefaultsKeys::coolingHours).value_or(DefaultsKeys::coolingHoursAbsent)
                        : DefaultsKeys::coolingHoursAbsent;
    m_branchPrefix = enumValue(m_defaults, DefaultsKeys::branchPrefix, BranchPrefix::none);
    m_syncEmail = m_defaults.stringValue(DefaultsKeys::syncEmail);
    m_lastCloudSyncAt = m_defaults.dateValue(DefaultsKeys::lastCloudSyncAt);
    const std::optional<QByteArray> marks = m_defaults.dataValue(DefaultsKeys::cloudMarks);
    m_cloudMarks = marks ? CloudStore::Marks::decode(*marks).value_or(CloudStore::Marks{}) : CloudStore::Marks{};
    m_storeSetAsideAt = m_defaults.dateValue(DefaultsKeys::storeSetAsideAt);
    m_showsMenuBarClock =
        m_defaults.boolValue(DefaultsKeys::showsMenuBarClock).value_or(DefaultsKeys::showsMenuBarClockAbsent);
}

// A policy chosen before its time was recorded counts as chosen at this launch.
void AppWide::stampPolicy()
{
    const bool anyChosen = m_defaults.contains(DefaultsKeys::mergeMethod) ||
                           m_defaults.contains(DefaultsKeys::coolingHours) ||
                           m_defaults.contains(DefaultsKeys::branchPrefix);
    std::optional<QDateTime> chosen = m_defaults.dateValue(DefaultsKeys::gatePolicyChosenAt);
    if (!chosen && anyChosen)
        chosen = QDateTime::currentDateTimeUtc();
    setPolicyChosenAt(chosen);
}

void AppWide::write(QStringView key, const std::optional<QString>& value)
{
    if (value)
        m_defaults.setString(key, *value);
    else
        m_defaults.remove(key);
}

void AppWide::write(QStringView key, const std::optional<QDateTime>& value)
{
    if (value)
        m_defaults.setDate(key, *value);
    else
        m_defaults.remove(key);
}

void AppWide::setTextScale(double value)
{
    update(m_textScale, value, Field::textScale);
    m_defaults.setDouble(DefaultsKeys::textScale, value);
}

void AppWide::stepTextScale(double delta)
{
    setTextScale(TextScale::stepped(m_textScale, delta));
}

void AppWide::setThemePreference(ThemePreference value)
{
    update(m_themePreference, value, Field::themePreference);
    m_defaults.setString(DefaultsKeys::theme, rawText(value));
}

void AppWide::setSystemTheme(Theme value)
{
    update(m_systemTheme, value, Field::systemTheme);
}

void AppWide::setSystemMotion(Motion value)
{
    update(m_systemMotion, value, Field::systemMotion);
}

void AppWide::setTint(Tint value)
{
    update(m_tint, value, Field::tint);
    m_defaults.setString(DefaultsKeys::tint, rawText(value));
}

Theme AppWide::theme() const
{
    switch (m_themePreference) {
    case ThemePreference::dark:
        return Theme::dark;
    case ThemePreference::light:
        return Theme::light;
    case ThemePreference::automatic:
        return m_systemTheme;
    }
    return Theme::dark;
}

void AppWide::setListSort(ProjectSort value)
{
    update(m_listSort, value, Field::listSort);
    m_defaults.setString(DefaultsKeys::listSort, rawText(value));
}

void AppWide::setListSortAscending(bool value)
{
    update(m_listSortAscending, value, Field::listSortAscending);
    m_defaults.setBool(DefaultsKeys::listSortAscending, value);
}

void AppWide::setIsReadingPackages(bool value)
{
    update(m_isReadingPackages, value, Field::isReadingPackages);
}

void AppWide::setPackagesNote(std::optional<QString> value)
{
    update(m_packagesNote, std::move(value), Field::packagesNote);
}

void AppWide::setPackagesToken(qint64 value)
{
    update(m_packagesToken, value, Field::packagesToken);
}

void AppWide::setPackagesReadPending(bool value)
{
    update(m_packagesReadPending, value, Field::packagesReadPending);
}

void AppWide::setMergeMethod(MergeMethod value)
{
    update(m_mergeMethod, value, Field::mergeMethod);
    m_defaults.setString(DefaultsKeys::mergeMethod, rawText(value));
    setPolicyChosenAt(QDateTime::currentDateTimeUtc());
}

void AppWide::setCoolingHours(int value)
{
    update(m_coolingHours, value, Field::coolingHours);
    m_defaults.setInt(DefaultsKeys::coolingHours, value);
    setPolicyChosenAt(QDateTime::currentDateTimeUtc());
}

void AppWide::setBranchPrefix(BranchPrefix value)
{
    update(m_branchPrefix, value, Field::branchPrefix);
    m_defaults.setString(DefaultsKeys::branchPrefix, rawText(value));
    setPolicyChosenAt(QDateTime::currentDateTimeUtc());
}

void AppWide::setPolicyChosenAt(std::optional<QDateTime> value)
{
    updateStored(m_policyChosenAt, std::move(value), Field::policyChosenAt, DefaultsKeys::gatePolicyChosenAt);
}

void AppWide::setSyncEmail(std::optional<QString> value)
{
    updateStored(m_syncEmail, std::move(value), Field::syncEmail, DefaultsKeys::syncEmail);
}

void AppWide::setLastCloudSyncAt(std::optional<QDateTime> value)
{
    updateStored(m_lastCloudSyncAt, std::move(value), Field::lastCloudSyncAt, DefaultsKeys::lastCloudSyncAt);
}

void AppWide::setCloudMarks(CloudStore::Marks value)
{
    const QByteArray encoded = value.encoded();
    update(m_cloudMarks, std::move(value), Field::cloudMarks);
    if (encoded.isEmpty())
        m_defaults.remove(DefaultsKeys::cloudMarks);
    else
        m_defaults.setData(DefaultsKeys::cloudMarks, encoded);
}

void AppWide::setIsCloudSyncing(bool value)
{
    update(m_isCloudSyncing, value, Field::isCloudSyncing);
}

void AppWide::setCloudSyncPending(bool value)
{
    update(m_cloudSyncPending, value, Field::cloudSyncPending);
}

void AppWide::setSyncTrouble(std::optional<QString> value)
{
    update(m_syncTrouble, std::move(value), Field::syncTrouble);
}

void AppWide::setRunningElsewhere(QHash<QUuid, ClockElsewhere> value)
{
    update(m_runningElsewhere, std::move(value), Field::runningElsewhere);
}

std::optional<QDateTime> AppWide::runningElsewhereSince(const QUuid& project, const QDateTime& now) const
{
    std::optional<QDateTime> earliest;
    for (const ClockElsewhere& clock : m_runningElsewhere) {
        if (clock.project != project || clock.since.msecsTo(now) >= elsewhereHorizonSeconds * 1000)
            continue;
        if (!earliest || clock.since < *earliest)
            earliest = clock.since;
    }
    return earliest;
}

void AppWide::setShowsMenuBarClock(bool value)
{
    update(m_showsMenuBarClock, value, Field::showsMenuBarClock);
    m_defaults.setBool(DefaultsKeys::showsMenuBarClock, value);
}

void AppWide::setIsStreamConnected(bool value)
{
    update(m_isStreamConnected, value, Field::isStreamConnected);
}

void AppWide::setBenchBelongsToAnotherAccount(bool value)
{
    update(m_benchBelongsToAnotherAccount, value, Field::benchBelongsToAnotherAccount);
}

void AppWide::setStoreSetAsideAt(std::optional<QDateTime> value)
{
    updateStored(m_storeSetAsideAt, std::move(value), Field::storeSetAsideAt, DefaultsKeys::storeSetAsideAt);
}

void AppWide::setCloudStatus(std::optional<QString> value)
{
    // A message set directly stays until the next one.
    m_cloudStatusClearing.stop();
    update(m_cloudStatus, std::move(value), Field::cloudStatus);
}

void AppWide::setCloudStatus(const QString& text, Sticky sticky)
{
    setCloudStatus(std::optional(text));
    if (sticky == Sticky::no)
        m_cloudStatusClearing.start();
}

void AppWide::setCloudToken(qint64 value)
{
    update(m_cloudToken, value, Field::cloudToken);
}

void AppWide::setLastCloudSyncFinishedAt(std::optional<QDateTime> value)
{
    update(m_lastCloudSyncFinishedAt, std::move(value), Field::lastCloudSyncFinishedAt);
}

void AppWide::setGithubLogin(std::optional<QString> value)
{
    updateStored(m_githubLogin, std::move(value), Field::githubLogin, DefaultsKeys::githubLogin);
}

void AppWide::setLastAgentContactAt(std::optional<QDateTime> value)
{
    m_agentContactHeld = false;
    updateStored(m_lastAgentContactAt, std::move(value), Field::lastAgentContactAt, DefaultsKeys::lastAgentContactAt);
}

void AppWide::noteAgentContact(const QDateTime& at, AgentRequest request)
{
    switch (request) {
    case AgentRequest::read:
        m_agentContactHeld = true;
        update(m_lastAgentContactAt, std::optional(at), Field::lastAgentContactAt);
        return;
    case AgentRequest::change:
        setLastAgentContactAt(at);
        return;
    }
}

void AppWide::setRefreshToken(qint64 value)
{
    update(m_refreshToken, value, Field::refreshToken);
}

void AppWide::refreshIfStale(const QDateTime& now)
{
    // A read dated after now was read before the clock stepped back: the
    // step may be longer than the read is good for.
    if (!m_lastReadAt || *m_lastReadAt > now || m_lastReadAt->msecsTo(now) > staleReadSeconds * 1000)
        askForForgeRead();
}

void AppWide::setIsReading(bool value)
{
    update(m_isReading, value, Field::isReading);
}

void AppWide::setLastReadAt(std::optional<QDateTime> value)
{
    updateStored(m_lastReadAt, std::move(value), Field::lastReadAt, DefaultsKeys::lastReadAt);
}

void AppWide::setReadStatus(std::optional<QString> value)
{
    update(m_readStatus, std::move(value), Field::readStatus);
}

void AppWide::showReadStatus(const QString& text)
{
    setReadStatus(text);
    m_readStatusClearing.start();
}

#include "moc_app_wide.cpp"
