#pragma once

#include "account/placement_notices.h"
#include "agentapi/agent_changes.h"
#include "app/project_sort.h"
#include "cloud/marks.h"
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

    Defaults& defaults() const { return m_defaults; }

    // The one log of what coding agents changed, shared by every window.
    AgentChanges& agentChanges() { return m_agentChanges; }
    // The forges every window reaches, lent by their owner for the app's run;
    // none until it lends them.
    ForgeServices* forges() const { return m_forges; }
    void setForges(ForgeServices* forges) { m_forges = forges; }
    // The one session with the hosted account, lent by its owner for the
    // app's run; none until it lends it.
    SupabaseAuth* account() const { return m_account; }
    void setAccount(SupabaseAuth* account) { m_account = account; }
    // The headless agent sessions behind the chat and the phone, lent by
    // their owner for the app's run; none until it lends them.
    HeadlessSessions* chats() const { return m_chats; }
    void setChats(HeadlessSessions* chats);
    // The agents at work in terminals and behind the chats, as one; made on
    // first use over the app's terminal agents and the chats lent.
    AgentsAtWork& agents();
    // The grants of repositories where agents run commands without asking,
    // lent for the app's run; none until lent.
    SignedGrants* grants() const { return m_grants; }
    void setGrants(SignedGrants* grants) { m_grants = grants; }
    // The health of the platforms the user watches, checked for every window.
    // The app's one way to the web, for whatever lives as long as the app.
    HTTPTransport& transport() { return m_transport; }
    ServiceWatch& serviceWatch() { return m_serviceWatch; }

    ThemePreference themePreference() const { return m_themePreference; }
    void setThemePreference(ThemePreference value);
    Theme systemTheme() const { return m_systemTheme; }
    void setSystemTheme(Theme value);
    // Whether the desktop asks for less motion.
    Motion systemMotion() const { return m_systemMotion; }
    void setSystemMotion(Motion value);
    Tint tint() const { return m_tint; }
    void setTint(Tint value);
    // The theme in effect: the preference, or the desktop's for "auto".
    Theme theme() const;
    const Palette& palette() const { return Palette::of(theme(), m_tint); }

    double textScale() const { return m_textScale; }
    void setTextScale(double value);
    // One step of the text scale up (+0.1) or down (-0.1).
    void stepTextScale(double delta);

    ProjectSort listSort() const { return m_listSort; }
    void setListSort(ProjectSort value);
    bool listSortAscending() const { return m_listSortAscending; }
    void setListSortAscending(bool value);

    bool isReadingPackages() const { return m_isReadingPackages; }
    void setIsReadingPackages(bool value);
    std::optional<QString> packagesNote() const { return m_packagesNote; }
    void setPackagesNote(std::optional<QString> value);
    qint64 packagesToken() const { return m_packagesToken; }
    // Each of the three tokens moves on by one to ask for its work.
    void askForPackageRead() { setPackagesToken(m_packagesToken + 1); }
    // A placement's notices: a package read is asked for, or the note is set.
    void packagesChanged() override { askForPackageRead(); }
    void notePackages(const QString& note) override { setPackagesNote(note); }
    bool packagesReadPending() const { return m_packagesReadPending; }
    void setPackagesReadPending(bool value);

    // The merge policy. Choosing any of the three here stamps policyChosenAt.
    MergeMethod mergeMethod() const { return m_mergeMethod; }
    void setMergeMethod(MergeMethod value);
    int coolingHours() const { return m_coolingHours; }
    void setCoolingHours(int value);
    BranchPrefix branchPrefix() const { return m_branchPrefix; }
    void setBranchPrefix(BranchPrefix value);
    std::optional<QDateTime> policyChosenAt() const { return m_policyChosenAt; }
    void setPolicyChosenAt(std::optional<QDateTime> value);

    std::optional<QString> syncEmail() const { return m_syncEmail; }
    void setSyncEmail(std::optional<QString> value);
    std::optional<QDateTime> lastCloudSyncAt() const { return m_lastCloudSyncAt; }
    void setLastCloudSyncAt(std::optional<QDateTime> value);
    CloudStore::Marks cloudMarks() const { return m_cloudMarks; }
    void setCloudMarks(CloudStore::Marks value);
    bool isCloudSyncing() const { return m_isCloudSyncing; }
    void setIsCloudSyncing(bool value);
    bool cloudSyncPending() const { return m_cloudSyncPending; }
    void setCloudSyncPending(bool value);
    std::optional<QString> syncTrouble() const { return m_syncTrouble; }
    void setSyncTrouble(std::optional<QString> value);
    QHash<QUuid, ClockElsewhere> runningElsewhere() const { return m_runningElsewhere; }
    void setRunningElsewhere(QHash<QUuid, ClockElsewhere> value);
    // The earliest start of the clocks open elsewhere on the project that
    // started less than 12 hours before `now`.
    std::optional<QDateTime> runningElsewhereSince(const QUuid& project, const QDateTime& now) const;

    bool showsMenuBarClock() const { return m_showsMenuBarClock; }
    void setShowsMenuBarClock(bool value);
    bool isStreamConnected() const { return m_isStreamConnected; }
    void setIsStreamConnected(bool value);
    bool benchBelongsToAnotherAccount() const { return m_benchBelongsToAnotherAccount; }
    void setBenchBelongsToAnotherAccount(bool value);
    std::optional<QDateTime> storeSetAsideAt() const { return m_storeSetAsideAt; }
    void setStoreSetAsideAt(std::optional<QDateTime> value);

    std::optional<QString> cloudStatus() const { return m_cloudStatus; }
    void setCloudStatus(std::optional<QString> value);
    // Shows a sync outcome; unless sticky, it clears itself 6 seconds later.
    enum class Sticky { no, yes };
    void setCloudStatus(const QString& text, Sticky sticky);
    qint64 cloudToken() const { return m_cloudToken; }
    void askForSync() { setCloudToken(m_cloudToken + 1); }
    std::optional<QDateTime> lastCloudSyncFinishedAt() const { return m_lastCloudSyncFinishedAt; }
    void setLastCloudSyncFinishedAt(std::optional<QDateTime> value);

    std::optional<QString> githubLogin() const { return m_githubLogin; }
    void setGithubLogin(std::optional<QString> value);
    std::optional<QDateTime> lastAgentContactAt() const { return m_lastAgentContactAt; }
    void setLastAgentContactAt(std::optional<QDateTime> value);
    enum class AgentRequest { read, change };
    // An agent's request reached the local API at `at`. The time of a read is
    // only held: it is stored with the next other request or at the end of the
    // run, so that reading the bench writes nothing to disk.
    void noteAgentContact(const QDateTime& at, AgentRequest request);

    qint64 refreshToken() const { return m_refreshToken; }
    void askForForgeRead() { setRefreshToken(m_refreshToken + 1); }
    // Asks for a read of the forges when the last one ended more than 60
    // seconds before `now`, or never happened.
    void refreshIfStale(const QDateTime& now);
    bool isReading() const { return m_isReading; }
    void setIsReading(bool value);
    std::optional<QDateTime> lastReadAt() const { return m_lastReadAt; }
    void setLastReadAt(std::optional<QDateTime> value);

    // The bench's short status line.
    std::optional<QString> readStatus() const { return m_readStatus; }
    void setReadStatus(std::optional<QString> value);
    // Shows the text and clears it 5 seconds after the last call.
    void showReadStatus(const QString& text);

Q_SIGNALS:
    void changed(AppWide::Field field);

private:
    // The tokens only move on by one, through the verbs above.
    void setPackagesToken(qint64 value);
    void setCloudToken(qint64 value);
    void setRefreshToken(qint64 value);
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

    Defaults& m_defaults;
    AgentChanges m_agentChanges;
    HTTPTransport m_transport;
    ServiceWatch m_serviceWatch;
    ForgeServices* m_forges = nullptr;
    HeadlessSessions* m_chats = nullptr;
    std::unique_ptr<AgentsAtWork> m_agents;
    SignedGrants* m_grants = nullptr;
    SupabaseAuth* m_account = nullptr;
    ThemePreference m_themePreference = ThemePreference::dark;
    Theme m_systemTheme = Theme::dark;
    Motion m_systemMotion = Motion::full;
    Tint m_tint = Tint::tavrin;
    std::unique_ptr<SystemAppearance> m_appearance;
    std::unique_ptr<SystemMotion> m_motion;
    double m_textScale = 1.0;
    ProjectSort m_listSort = ProjectSort::stage;
    bool m_listSortAscending = true;
    bool m_isReadingPackages = false;
    std::optional<QString> m_packagesNote;
    qint64 m_packagesToken = 0;
    bool m_packagesReadPending = false;
    MergeMethod m_mergeMethod = MergeMethod::squash;
    int m_coolingHours = 4;
    BranchPrefix m_branchPrefix = BranchPrefix::none;
    std::optional<QDateTime> m_policyChosenAt;
    std::optional<QString> m_syncEmail;
    std::optional<QDateTime> m_lastCloudSyncAt;
    CloudStore::Marks m_cloudMarks;
    bool m_isCloudSyncing = false;
    bool m_cloudSyncPending = false;
    std::optional<QString> m_syncTrouble;
    QHash<QUuid, ClockElsewhere> m_runningElsewhere;
    bool m_showsMenuBarClock = true;
    bool m_isStreamConnected = true;
    bool m_benchBelongsToAnotherAccount = false;
    std::optional<QDateTime> m_storeSetAsideAt;
    std::optional<QString> m_cloudStatus;
    qint64 m_cloudToken = 0;
    std::optional<QDateTime> m_lastCloudSyncFinishedAt;
    std::optional<QString> m_githubLogin;
    std::optional<QDateTime> m_lastAgentContactAt;
    bool m_agentContactHeld = false; // lastAgentContactAt_ is newer than the stored one
    qint64 m_refreshToken = 0;
    bool m_isReading = false;
    std::optional<QDateTime> m_lastReadAt;
    std::optional<QString> m_readStatus;
    QTimer m_readStatusClearing;
    QTimer m_cloudStatusClearing;
};
