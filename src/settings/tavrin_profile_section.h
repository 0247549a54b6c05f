#pragma once

#include "settings/tavrin_support_sheet.h"
#include "stack/tavrin_profile.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QuietButton;
class StyledLabel;
class SupabaseAuth;
class TavrinSupportSheet;
class TavrinClient;
class TitledButton;

// The account's profile section: the hosted account's profile at the foot of the Account page, while
// somebody is signed in: writing to support, whether pre-releases are
// included, and deleting the account, which signs this computer out. The
// profile row lives in the backend; the section reads it each time the
// sign-in changes and keeps only what it last read. One read and one write
// run at a time; a failure stands in a line of its own until a read succeeds
// or another write starts.
class TavrinProfileSection : public QWidget {
    Q_OBJECT
public:
    // `account` may be none: the app has no hosted account, and the section
    // shows nothing.
    explicit TavrinProfileSection(SupabaseAuth* account, QWidget* parent = nullptr);

    const std::optional<TavrinProfile>& profile() const { return m_profile; }
    // The support sheet while it is open.
    TavrinSupportSheet* supportSheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool signedIn() const;
    TavrinClient client() const;
    void followSignIn();
    void load();
    // Runs one write with the working flag and the problem line; dropped
    // while another write runs.
    void perform(
        std::function<void(const TavrinClient&, const QObject* context, std::function<void(std::optional<QString>)>)>
            write);
    void savePrerelease(bool include);
    void confirmDeletion();
    void setConfirming(bool confirming);
    void openSupport();
    void refresh();

    SupabaseAuth* m_account;
    std::optional<TavrinProfile> m_profile;
    bool m_loading = false;
    bool m_working = false;
    bool m_confirmingDelete = false;
    std::optional<QString> m_problem;
    // Whether the sign-in was last seen signed in; a read follows each flip.
    std::optional<bool> m_readSignedIn;
    QPointer<TavrinSupportSheet> m_sheet;

    StyledLabel* m_line;
    QWidget* m_groups;
    QCheckBox* m_prerelease;
    QWidget* m_idleRow;
    QWidget* m_confirmRow;
    TitledButton* m_confirm;
    QuietButton* m_delete;
    StyledLabel* m_groupProblem;
};
