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
    : QObject(parent), defaults_(defaults), serviceWatch_(defaults, transport_)
{
    readStatusClearing_.setSingleShot(true);
    readStatusClearing_.setInterval(readStatusSeconds * 1000);
    connect(&readStatusClearing_, &QTimer::timeout, this, [this] { setReadStatus(std::nullopt); });
    cloudStatusClearing_.setSingleShot(true);
    cloudStatusClearing_.setInterval(cloudStatusSeconds * 1000);
    connect(&cloudStatusClearing_, &QTimer::timeout, this, [this] { setCloudStatus(std::nullopt); });
    load();
    stampPolicy();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        appearance_ = std::make_unique<SystemAppearance>();
        systemTheme_ = appearance_->theme();
        connect(appearance_.get(), &SystemAppearance::themeChanged, this, &AppWide::setSystemTheme);
        motion_ = std::make_unique<SystemMotion>();
        systemMotion_ = motion_->motion();
        connect(motion_.get(), &SystemMotion::motionChanged, this, &AppWide::setSystemMotion);
    }
}

AppWide::~AppWide()
{
    if (agentContactHeld_)
        write(DefaultsKeys::lastAgentContactAt, lastAgentContactAt_);
}

void AppWide::setChats(HeadlessSessions* chats)
{
    chats_ = chats;
    if (agents_)
        agents_->setChats(chats);
}

AgentsAtWork& AppWide::agents()
{
    if (!agents_) {
        agents_ = std::make_unique<AgentsAtWork>(ClaudeSessions::shared());
        agents_->setChats(chats_);
    }
    return *agents_;
}

void AppWide::load()
{
    themePreference_ = enumValue(defaults_, DefaultsKeys::theme, ThemePreference::dark);
    tint_ = enumValue(defaults_, DefaultsKeys::tint, Tint::tavrin);
    listSort_ = enumValue(defaults_, DefaultsKeys::listSort, ProjectSort::stage);
    listSortAscending_ =
        defaults_.boolValue(DefaultsKeys::listSortAscending).value_or(DefaultsKeys::listSortAscendingAbsent);
    githubLogin_ = defaults_.stringValue(DefaultsKeys::githubLogin);
    lastReadAt_ = defaults_.dateValue(DefaultsKeys::lastReadAt);
    lastAgentContactAt_ = defaults_.dateValue(DefaultsKeys::lastAgentContactAt);
    textScale_ = TextScale::loaded(defaults_.doubleValue(DefaultsKeys::textScale).value_or(0));
    mergeMethod_ = enumValue(defaults_, DefaultsKeys::mergeMethod, MergeMethod::squash);
    // Only a whole number is a number of hours; anything else reads as absent.
    const std::optional<double> hours = defaults_.doubleValue(DefaultsKeys::coolingHours);
    coolingHours_ = hours && std::trunc(*hours) == *hours
                        ? defaults_.intValue(DefaultsKeys::coolingHours).value_or(DefaultsKeys::coolingHoursAbsent)
                        : DefaultsKeys::coolingHoursAbsent;
    branchPrefix_ = enumValue(defaults_, DefaultsKeys::branchPrefix, BranchPrefix::none);
    syncEmail_ = defaults_.stringValue(DefaultsKeys::syncEmail);
    lastCloudSyncAt_ = defaults_.dateValue(DefaultsKeys::lastCloudSyncAt);
    const std::optional<QByteArray> marks = defaults_.dataValue(DefaultsKeys::cloudMarks);
    cloudMarks_ = marks ? CloudStore::Marks::decode(*marks).value_or(CloudStore::Marks{}) : CloudStore::Marks{};
    storeSetAsideAt_ = defaults_.dateValue(DefaultsKeys::storeSetAsideAt);
    showsMenuBarClock_ =
        defaults_.boolValue(DefaultsKeys::showsMenuBarClock).value_or(DefaultsKeys::showsMenuBarClockAbsent);
}

// A policy chosen before its time was recorded counts as chosen at this launch.
void AppWide::stampPolicy()
{
    const bool anyChosen = defaults_.contains(DefaultsKeys::mergeMethod) ||
                           defaults_.contains(DefaultsKeys::coolingHours) ||
                           defaults_.contains(DefaultsKeys::branchPrefix);
    std::optional<QDateTime> chosen = defaults_.dateValue(DefaultsKeys::gatePolicyChosenAt);
    if (!chosen && anyChosen)
        chosen = QDateTime::currentDateTimeUtc();
    setPolicyChosenAt(chosen);
}

void AppWide::write(QStringView key, const std::optional<QString>& value)
{
    if (value)
        defaults_.setString(key, *value);
    else
        defaults_.remove(key);
}

void AppWide::write(QStringView key, const std::optional<QDateTime>& value)
{
    if (value)
        defaults_.setDate(key, *value);
    else
        defaults_.remove(key);
}

void AppWide::setTextScale(double value)
{
    update(textScale_, value, Field::textScale);
    defaults_.setDouble(DefaultsKeys::textScale, value);
}

void AppWide::stepTextScale(double delta)
{
    setTextScale(TextScale::stepped(textScale_, delta));
}

void AppWide::setThemePreference(ThemePreference value)
{
    update(themePreference_, value, Field::themePreference);
    defaults_.setString(DefaultsKeys::theme, rawText(value));
}

void AppWide::setSystemTheme(Theme value)
{
    update(systemTheme_, value, Field::systemTheme);
}

void AppWide::setSystemMotion(Motion value)
{
    update(systemMotion_, value, Field::systemMotion);
}

void AppWide::setTint(Tint value)
{
    update(tint_, value, Field::tint);
    defaults_.setString(DefaultsKeys::tint, rawText(value));
}

Theme AppWide::theme() const
{
    switch (themePreference_) {
    case ThemePreference::dark:
        return Theme::dark;
    case ThemePreference::light:
        return Theme::light;
    case ThemePreference::automatic:
        return systemTheme_;
    }
    return Theme::dark;
}

void AppWide::setListSort(ProjectSort value)
{
    update(listSort_, value, Field::listSort);
    defaults_.setString(DefaultsKeys::listSort, rawText(value));
}

void AppWide::setListSortAscending(bool value)
{
    update(listSortAscending_, value, Field::listSortAscending);
    defaults_.setBool(DefaultsKeys::listSortAscending, value);
}

void AppWide::setIsReadingPackages(bool value)
{
    update(isReadingPackages_, value, Field::isReadingPackages);
}

void AppWide::setPackagesNote(std::optional<QString> value)
{
    update(packagesNote_, std::move(value), Field::packagesNote);
}

void AppWide::setPackagesToken(qint64 value)
{
    update(packagesToken_, value, Field::packagesToken);
}

void AppWide::setPackagesReadPending(bool value)
{
    update(packagesReadPending_, value, Field::packagesReadPending);
}

void AppWide::setMergeMethod(MergeMethod value)
{
    update(mergeMethod_, value, Field::mergeMethod);
    defaults_.setString(DefaultsKeys::mergeMethod, rawText(value));
    setPolicyChosenAt(QDateTime::currentDateTimeUtc());
}

void AppWide::setCoolingHours(int value)
{
    update(coolingHours_, value, Field::coolingHours);
    defaults_.setInt(DefaultsKeys::coolingHours, value);
    setPolicyChosenAt(QDateTime::currentDateTimeUtc());
}

void AppWide::setBranchPrefix(BranchPrefix value)
{
    update(branchPrefix_, value, Field::branchPrefix);
    defaults_.setString(DefaultsKeys::branchPrefix, rawText(value));
    setPolicyChosenAt(QDateTime::currentDateTimeUtc());
}

void AppWide::setPolicyChosenAt(std::optional<QDateTime> value)
{
    updateStored(policyChosenAt_, std::move(value), Field::policyChosenAt, DefaultsKeys::gatePolicyChosenAt);
}

void AppWide::setSyncEmail(std::optional<QString> value)
{
    updateStored(syncEmail_, std::move(value), Field::syncEmail, DefaultsKeys::syncEmail);
}

void AppWide::setLastCloudSyncAt(std::optional<QDateTime> value)
{
    updateStored(lastCloudSyncAt_, std::move(value), Field::lastCloudSyncAt, DefaultsKeys::lastCloudSyncAt);
}

void AppWide::setCloudMarks(CloudStore::Marks value)
{
    const QByteArray encoded = value.encoded();
    update(cloudMarks_, std::move(value), Field::cloudMarks);
    if (encoded.isEmpty())
        defaults_.remove(DefaultsKeys::cloudMarks);
    else
        defaults_.setData(DefaultsKeys::cloudMarks, encoded);
}

void AppWide::setIsCloudSyncing(bool value)
{
    update(isCloudSyncing_, value, Field::isCloudSyncing);
}

void AppWide::setCloudSyncPending(bool value)
{
    update(cloudSyncPending_, value, Field::cloudSyncPending);
}

void AppWide::setSyncTrouble(std::optional<QString> value)
{
    update(syncTrouble_, std::move(value), Field::syncTrouble);
}

void AppWide::setRunningElsewhere(QHash<QUuid, ClockElsewhere> value)
{
    update(runningElsewhere_, std::move(value), Field::runningElsewhere);
}

std::optional<QDateTime> AppWide::runningElsewhereSince(const QUuid& project, const QDateTime& now) const
{
    std::optional<QDateTime> earliest;
    for (const ClockElsewhere& clock : runningElsewhere_) {
        if (clock.project != project || clock.since.msecsTo(now) >= elsewhereHorizonSeconds * 1000)
            continue;
        if (!earliest || clock.since < *earliest)
            earliest = clock.since;
    }
    return earliest;
}

void AppWide::setShowsMenuBarClock(bool value)
{
    update(showsMenuBarClock_, value, Field::showsMenuBarClock);
    defaults_.setBool(DefaultsKeys::showsMenuBarClock, value);
}

void AppWide::setIsStreamConnected(bool value)
{
    update(isStreamConnected_, value, Field::isStreamConnected);
}

void AppWide::setBenchBelongsToAnotherAccount(bool value)
{
    update(benchBelongsToAnotherAccount_, value, Field::benchBelongsToAnotherAccount);
}

void AppWide::setStoreSetAsideAt(std::optional<QDateTime> value)
{
    updateStored(storeSetAsideAt_, std::move(value), Field::storeSetAsideAt, DefaultsKeys::storeSetAsideAt);
}

void AppWide::setCloudStatus(std::optional<QString> value)
{
    // A message set directly stays until the next one.
    cloudStatusClearing_.stop();
    update(cloudStatus_, std::move(value), Field::cloudStatus);
}

void AppWide::setCloudStatus(const QString& text, Sticky sticky)
{
    setCloudStatus(std::optional(text));
    if (sticky == Sticky::no)
        cloudStatusClearing_.start();
}

void AppWide::setCloudToken(qint64 value)
{
    update(cloudToken_, value, Field::cloudToken);
}

void AppWide::setLastCloudSyncFinishedAt(std::optional<QDateTime> value)
{
    update(lastCloudSyncFinishedAt_, std::move(value), Field::lastCloudSyncFinishedAt);
}

void AppWide::setGithubLogin(std::optional<QString> value)
{
    updateStored(githubLogin_, std::move(value), Field::githubLogin, DefaultsKeys::githubLogin);
}

void AppWide::setLastAgentContactAt(std::optional<QDateTime> value)
{
    agentContactHeld_ = false;
    updateStored(lastAgentContactAt_, std::move(value), Field::lastAgentContactAt, DefaultsKeys::lastAgentContactAt);
}

void AppWide::noteAgentContact(const QDateTime& at, AgentRequest request)
{
    switch (request) {
    case AgentRequest::read:
        agentContactHeld_ = true;
        update(lastAgentContactAt_, std::optional(at), Field::lastAgentContactAt);
        return;
    case AgentRequest::change:
        setLastAgentContactAt(at);
        return;
    }
}

void AppWide::setRefreshToken(qint64 value)
{
    update(refreshToken_, value, Field::refreshToken);
}

void AppWide::refreshIfStale(const QDateTime& now)
{
    if (!lastReadAt_ || lastReadAt_->msecsTo(now) > staleReadSeconds * 1000)
        setRefreshToken(refreshToken_ + 1);
}

void AppWide::setIsReading(bool value)
{
    update(isReading_, value, Field::isReading);
}

void AppWide::setLastReadAt(std::optional<QDateTime> value)
{
    updateStored(lastReadAt_, std::move(value), Field::lastReadAt, DefaultsKeys::lastReadAt);
}

void AppWide::setReadStatus(std::optional<QString> value)
{
    update(readStatus_, std::move(value), Field::readStatus);
}

void AppWide::showReadStatus(const QString& text)
{
    setReadStatus(text);
    readStatusClearing_.start();
}
