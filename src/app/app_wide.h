#pragma once

#include "account/placement_notices.h"
#include "agentapi/agent_changes.h"
#include "app/project_sort.h"
#include "cloud/cloud_marks.h"
#include "model/branch_prefix.h"
#include "model/merge_method.h"
#include "platform/http_transport.h"
#include "status/service_watch.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "ui/theme_preference.h"
#include "ui/tint.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>

class AgentsAtWork;
class Defaults;
class ForgeServices;
class HeadlessSessions;
class SignedGrants;
class SupabaseAuth;
class SystemAppearance;
class SystemMotion;

// The settings, services and status that every bench window shares. One
// instance serves the process; it is made at launch over the settings chosen for
// the run and lives until the end.
//
// Every setter stores the value and announces `changed` only when it differs;
// the settings that have a key are written through to the defaults on every
// set, equal or not (an optional that is none removes its key).
class AppWide : public QObject, public PlacementNotices {
    Q_OBJECT

public:
    enum class Field {
        themePreference,
        systemTheme,
        systemMotion,
        tint,
        textScale,
        listSort,
        listSortAscending,
        isReadingPackages,
        packagesNote,
        packagesToken,
        packagesReadPending,
        mergeMethod,
        coolingHours,
        branchPrefix,
        policyChosenAt,
        syncEmail,
        lastCloudSyncAt,
        cloudMarks,
        isCloudSyncing,
        cloudSyncPending,
        syncTrouble,
        runningElsewhere,
        showsMenuBarClock,
        isStreamConnected,
        benchBelongsToAnotherAccount,
        storeSetAsideAt,
        cloudStatus,
        cloudToken,
        lastCloudSyncFinishedAt,
        githubLogin,
        lastAgentContactAt,
        refreshToken,
        isReading,
        lastReadAt,
        readStatus,
    };
    Q_ENUM(Field)

    // A clock open on another computer of the account, as the sync reports it.
    struct ClockElsewhere {
        QUuid project;
        QDateTime since;
        friend bool operator==(const ClockElsewhere&, const ClockElsewhere&) = default;
    };

    // Loads the stored settings; a value of the wrong type or an unknown text
    // falls back to its absent value, key by key, and nothing is written back
    // apart from the policy stamp.
    //
    // With a GUI application in place it also follows the desktop's colour
    // scheme, for the "auto" theme; without one the desktop counts as dark.
    explicit AppWide(Defaults& defaults, QObject* parent = nullptr);
    ~AppWide() override;

    Defaults& defaults() const { return defaults_; }

    // The one log of what coding agents changed, shared by every window.
    AgentChanges& agentChanges() { return agentChanges_; }
    // The forges every window reaches, lent by their owner for the app's run;
    // none until it lends them.
    ForgeServices* forges() const { return forges_; }
    void setForges(ForgeServices* forges) { forges_ = forges; }
    // The one session with the hosted account, lent by its owner for the
    // app's run; none until it lends it.
    SupabaseAuth* account() const { return account_; }
    void setAccount(SupabaseAuth* account) { account_ = account; }
    // The headless agent sessions behind the chat and the phone, lent by
    // their owner for the app's run; none until it lends them.
    HeadlessSessions* chats() const { return chats_; }
    void setChats(HeadlessSessions* chats);
    // The agents at work in terminals and behind the chats, as one; made on
    // first use over the app's terminal agents and the chats lent.
    AgentsAtWork& agents();
    // The grants of repositories where agents run commands without asking,
    // lent for the app's run; none until lent.
    SignedGrants* grants() const { return grants_; }
    void setGrants(SignedGrants* grants) { grants_ = grants; }
    // The health of the platforms the user watches, checked for every window.
    // The app's one way to the web, for whatever lives as long as the app.
    HTTPTransport& transport() { return transport_; }
    ServiceWatch& serviceWatch() { return serviceWatch_; }

    ThemePreference themePreference() const { return themePreference_; }
    void setThemePreference(ThemePreference value);
    Theme systemTheme() const { return systemTheme_; }
    void setSystemTheme(Theme value);
    // Whether the desktop asks for less motion.
    Motion systemMotion() const { return systemMotion_; }
    void setSystemMotion(Motion value);
    Tint tint() const { return tint_; }
    void setTint(Tint value);
    // The theme in effect: the preference, or the desktop's for "auto".
    Theme theme() const;
    const Palette& palette() const { return Palette::of(theme(), tint_); }

    double textScale() const { return textScale_; }
    void setTextScale(double value);
    // One step of the text scale up (+0.1) or down (-0.1).
    void stepTextScale(double delta);

    ProjectSort listSort() const { return listSort_; }
    void setListSort(ProjectSort value);
    bool listSortAscending() const { return listSortAscending_; }
    void setListSortAscending(bool value);

    bool isReadingPackages() const { return isReadingPackages_; }
    void setIsReadingPackages(bool value);
    std::optional<QString> packagesNote() const { return packagesNote_; }
    void setPackagesNote(std::optional<QString> value);
    qint64 packagesToken() const { return packagesToken_; }
    void setPackagesToken(qint64 value);
    // A placement's notices: the token moves on, or the note is set.
    void packagesChanged() override { setPackagesToken(packagesToken_ + 1); }
    void notePackages(const QString& note) override { setPackagesNote(note); }
    bool packagesReadPending() const { return packagesReadPending_; }
    void setPackagesReadPending(bool value);

    // The merge policy. Choosing any of the three here stamps policyChosenAt.
    MergeMethod mergeMethod() const { return mergeMethod_; }
    void setMergeMethod(MergeMethod value);
    int coolingHours() const { return coolingHours_; }
    void setCoolingHours(int value);
    BranchPrefix branchPrefix() const { return branchPrefix_; }
    void setBranchPrefix(BranchPrefix value);
    std::optional<QDateTime> policyChosenAt() const { return policyChosenAt_; }
    void setPolicyChosenAt(std::optional<QDateTime> value);

    std::optional<QString> syncEmail() const { return syncEmail_; }
    void setSyncEmail(std::optional<QString> value);
    std::optional<QDateTime> lastCloudSyncAt() const { return lastCloudSyncAt_; }
    void setLastCloudSyncAt(std::optional<QDateTime> value);
    CloudStore::Marks cloudMarks() const { return cloudMarks_; }
    void setCloudMarks(CloudStore::Marks value);
    bool isCloudSyncing() const { return isCloudSyncing_; }
    void setIsCloudSyncing(bool value);
    bool cloudSyncPending() const { return cloudSyncPending_; }
    void setCloudSyncPending(bool value);
    std::optional<QString> syncTrouble() const { return syncTrouble_; }
    void setSyncTrouble(std::optional<QString> value);
    QHash<QUuid, ClockElsewhere> runningElsewhere() const { return runningElsewhere_; }
    void setRunningElsewhere(QHash<QUuid, ClockElsewhere> value);
    // The earliest start of the clocks open elsewhere on the project that
    // started less than 12 hours before `now`.
    std::optional<QDateTime> runningElsewhereSince(const QUuid& project, const QDateTime& now) const;

    bool showsMenuBarClock() const { return showsMenuBarClock_; }
    void setShowsMenuBarClock(bool value);
    bool isStreamConnected() const { return isStreamConnected_; }
    void setIsStreamConnected(bool value);
    bool benchBelongsToAnotherAccount() const { return benchBelongsToAnotherAccount_; }
    void setBenchBelongsToAnotherAccount(bool value);
    std::optional<QDateTime> storeSetAsideAt() const { return storeSetAsideAt_; }
    void setStoreSetAsideAt(std::optional<QDateTime> value);

    std::optional<QString> cloudStatus() const { return cloudStatus_; }
    void setCloudStatus(std::optional<QString> value);
    // Shows a sync outcome; unless sticky, it clears itself 6 seconds later.
    enum class Sticky { no, yes };
    void setCloudStatus(const QString& text, Sticky sticky);
    qint64 cloudToken() const { return cloudToken_; }
    void setCloudToken(qint64 value);
    std::optional<QDateTime> lastCloudSyncFinishedAt() const { return lastCloudSyncFinishedAt_; }
    void setLastCloudSyncFinishedAt(std::optional<QDateTime> value);

    std::optional<QString> githubLogin() const { return githubLogin_; }
    void setGithubLogin(std::optional<QString> value);
    std::optional<QDateTime> lastAgentContactAt() const { return lastAgentContactAt_; }
    void setLastAgentContactAt(std::optional<QDateTime> value);
    enum class AgentRequest { read, change };
    // An agent's request reached the local API at `at`. The time of a read is
    // only held: it is stored with the next other request or at the end of the
    // run, so that reading the bench writes nothing to disk.
    void noteAgentContact(const QDateTime& at, AgentRequest request);

    qint64 refreshToken() const { return refreshToken_; }
    void setRefreshToken(qint64 value);
    // Asks for a read of the forges when the last one ended more than 60
    // seconds before `now`, or never happened.
    void refreshIfStale(const QDateTime& now);
    bool isReading() const { return isReading_; }
    void setIsReading(bool value);
    std::optional<QDateTime> lastReadAt() const { return lastReadAt_; }
    void setLastReadAt(std::optional<QDateTime> value);

    // The bench's short status line.
    std::optional<QString> readStatus() const { return readStatus_; }
    void setReadStatus(std::optional<QString> value);
    // Shows the text and clears it 5 seconds after the last call.
    void showReadStatus(const QString& text);

Q_SIGNALS:
    void changed(AppWide::Field field);

private:
    template <class T> bool update(T& slot, T value, Field field)
    {
        if (slot == value)
            return false;
        slot = std::move(value);
        Q_EMIT changed(field);
        return true;
    }
    void load();
    void stampPolicy();
    // Stores an optional setting under its key (none removes the key), equal or not.
    template <class T> void updateStored(std::optional<T>& slot, std::optional<T> value, Field field, QStringView key)
    {
        write(key, value);
        update(slot, std::move(value), field);
    }
    void write(QStringView key, const std::optional<QString>& value);
    void write(QStringView key, const std::optional<QDateTime>& value);

    Defaults& defaults_;
    AgentChanges agentChanges_;
    HTTPTransport transport_;
    ServiceWatch serviceWatch_;
    ForgeServices* forges_ = nullptr;
    HeadlessSessions* chats_ = nullptr;
    std::unique_ptr<AgentsAtWork> agents_;
    SignedGrants* grants_ = nullptr;
    SupabaseAuth* account_ = nullptr;
    ThemePreference themePreference_ = ThemePreference::dark;
    Theme systemTheme_ = Theme::dark;
    Motion systemMotion_ = Motion::full;
    Tint tint_ = Tint::tavrin;
    std::unique_ptr<SystemAppearance> appearance_;
    std::unique_ptr<SystemMotion> motion_;
    double textScale_ = 1.0;
    ProjectSort listSort_ = ProjectSort::stage;
    bool listSortAscending_ = true;
    bool isReadingPackages_ = false;
    std::optional<QString> packagesNote_;
    qint64 packagesToken_ = 0;
    bool packagesReadPending_ = false;
    MergeMethod mergeMethod_ = MergeMethod::squash;
    int coolingHours_ = 4;
    BranchPrefix branchPrefix_ = BranchPrefix::none;
    std::optional<QDateTime> policyChosenAt_;
    std::optional<QString> syncEmail_;
    std::optional<QDateTime> lastCloudSyncAt_;
    CloudStore::Marks cloudMarks_;
    bool isCloudSyncing_ = false;
    bool cloudSyncPending_ = false;
    std::optional<QString> syncTrouble_;
    QHash<QUuid, ClockElsewhere> runningElsewhere_;
    bool showsMenuBarClock_ = true;
    bool isStreamConnected_ = true;
    bool benchBelongsToAnotherAccount_ = false;
    std::optional<QDateTime> storeSetAsideAt_;
    std::optional<QString> cloudStatus_;
    qint64 cloudToken_ = 0;
    std::optional<QDateTime> lastCloudSyncFinishedAt_;
    std::optional<QString> githubLogin_;
    std::optional<QDateTime> lastAgentContactAt_;
    bool agentContactHeld_ = false; // lastAgentContactAt_ is newer than the stored one
    qint64 refreshToken_ = 0;
    bool isReading_ = false;
    std::optional<QDateTime> lastReadAt_;
    std::optional<QString> readStatus_;
    QTimer readStatusClearing_;
    QTimer cloudStatusClearing_;
};
