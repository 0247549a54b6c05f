#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AccentButton;
class AppWide;
class ModelContext;
class ProblemBox;
class StyledLabel;
class SupabaseAuth;

// What the Account page shows once the hosted account is signed in: whose
// account it is, when the bench last synced, the sync's own word, the bench
// that was set aside at start, how the account's database stands against this
// build, the way to take the account's bench in place of another account's,
// Sync now and Sign out. The sync itself is the bench's background work; the
// section asks for one by raising the app-wide cloud token.
class SyncSection : public QWidget {
    Q_OBJECT
public:
    // Asks whether to replace this computer's bench with the account's.
    using Confirm = std::function<bool(QWidget* parent)>;

    SyncSection(SupabaseAuth& auth, AppWide& wide, ModelContext& context, Confirm confirm = {},
                QWidget* parent = nullptr);
    ~SyncSection() override;

private:
    void follow();
    void checkSchema();
    void replaceBench();

    SupabaseAuth& m_auth;
    AppWide& m_wide;
    ModelContext& m_context;
    Confirm m_confirm;
    // Owns the running schema check's replies: a newer check drops it.
    std::unique_ptr<QObject> m_schemaCheck;
    std::optional<std::optional<qint64>> m_databaseVersion;
    StyledLabel* m_synced;
    StyledLabel* m_status;
    QWidget* m_setAside;
    StyledLabel* m_setAsideText;
    StyledLabel* m_schema;
    QWidget* m_switch;
    QPointer<ProblemBox> m_clearProblem;
    AccentButton* m_syncNow;
};
