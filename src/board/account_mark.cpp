/*
 * Turns the account's sign-in phase and the app-wide sync state into the mark the board shows, as
 * a plain value that can be compared with an earlier one. The phase is judged first, and the sync
 * state is read only once signed in.
 */
#include "board/account_mark.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "board/relative_time.h"

using namespace Qt::StringLiterals;

namespace {

// Trouble takes the place of the last sync time, and the state of the live connection is told only
// once a sync has happened.
QString syncHelp(const AppWide& wide, const QDateTime& now)
{
    if (const std::optional<QString> trouble = wide.syncTrouble())
        return u"Sync isn't getting through: "_s + *trouble;
    const std::optional<QDateTime> last = wide.lastCloudSyncAt();
    if (!last)
        return u"Not synced yet."_s;
    return u"Synced "_s + relativeTime(*last, now) + u". "_s
           + (wide.isStreamConnected()
                  ? u"Other computers' changes arrive as they happen."_s
                  : u"The live connection is down, so other computers' changes are checked for every minute."_s);
}

} // namespace

AccountMark AccountMark::of(const SupabaseAuth* account, const AppWide& wide, const QDateTime& now)
{
    // No account counts as signed out, so it ends in the empty mark below.
    const SupabaseAuth::Phase::Kind phase = account ? account->phase().kind : SupabaseAuth::Phase::Kind::signedOut;
    if (phase == SupabaseAuth::Phase::Kind::needsCode)
        return {.kind = Kind::code,
                .isAmber = true,
                .tooltip = u"Enter the 6-digit code from your authenticator app — Settings, then Account. Nothing "
                           u"syncs until then."_s,
                .name = u"Enter your authenticator code"_s};
    if (phase != SupabaseAuth::Phase::Kind::signedIn)
        return {};
    const bool failing = wide.syncTrouble().has_value();
    return {.kind = Kind::sync,
            .isAmber = failing,
            .tooltip = syncHelp(wide, now),
            .name = failing ? u"Sync is failing"_s : u"Synced"_s};
}
