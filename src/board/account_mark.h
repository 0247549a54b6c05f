#pragma once

#include <QDateTime>
#include <QString>

class AppWide;
class SupabaseAuth;

// The board's mark for the hosted account: the key while signing in waits
// for the authenticator code, the cloud while signed in (amber while the sync
// is failing), nothing while signed out or signing in.
struct AccountMark {
    enum class Kind { none, code, sync };

    Kind kind = Kind::none;
    bool isAmber = false;
    QString tooltip;
    // What a screen reader says of it.
    QString name;

    // `account` is none where the app lends no session.
    static AccountMark of(const SupabaseAuth* account, const AppWide& wide, const QDateTime& now);

    friend bool operator==(const AccountMark&, const AccountMark&) = default;
};
