#include "settings/sync_section.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "cloud/schema_check.h"
#include "cloud/whole_bench.h"
#include "model/short_month_day.h"
#include "platform/calendar.h"
#include "settings/problem_box.h"
#include "settings/settings_text.h"
#include "settings/sync_status_text.h"
#include "ui/accent_button.h"
#include "ui/colour_dot.h"
#include "ui/glyph_button.h"
#include "ui/quiet_button.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool askToReplace(QWidget* parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Replace this computer's bench?"));
    box.setInformativeText(QStringLiteral(
        "Its projects, tasks and reads are removed from this computer and the signed-in account's are brought in. "
        "The other account keeps its copy. File \u25b8 Export Bench saves this one first."));
    QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
    box.setDefaultButton(box.addButton(QStringLiteral("Keep it"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == replace;
}

} // namespace

SyncSection::SyncSection(SupabaseAuth& auth, AppWide& wide, ModelContext& context, Confirm confirm, QWidget* parent)
    : QWidget(parent), m_auth(auth), m_wide(wide), m_context(context),
      m_confirm(confirm ? std::move(confirm) : Confirm(&askToReplace)), m_synced(SettingsText::note({})),
      m_status(SettingsText::note({}, StyledLabel::role(&Palette::accent))),
      m_setAsideText(SettingsText::note({}, StyledLabel::role(&Palette::ink2))), m_schema(SettingsText::note({})),
      m_syncNow(SettingsText::accentButton(QStringLiteral("Sync now"), QStringLiteral("sync-now")))
{
    setObjectName(QStringLiteral("sync-section"));
    const std::optional<QString> email = m_auth.phase().email ? m_auth.phase().email : m_wide.syncEmail();
    auto* signedInAs =
        new StyledLabel(email ? QStringLiteral("Signed in as %1.").arg(*email) : QStringLiteral("Signed in."),
                        GSFont::body, StyledLabel::role(&Palette::ink));
    signedInAs->setWrapping(0);
    m_synced->setObjectName(QStringLiteral("synced"));
    m_status->setObjectName(QStringLiteral("cloud-status"));
    m_schema->setObjectName(QStringLiteral("schema"));

    auto* dismiss = new GlyphButton(QChar(0xf00d), 11, QSize(18, 18), &Palette::dim, QStringLiteral("Dismiss"));
    dismiss->setObjectName(QStringLiteral("dismiss-set-aside"));
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    connect(dismiss, &GlyphButton::clicked, this, [this] { m_wide.setStoreSetAsideAt(std::nullopt); });
    m_setAside = SettingsText::row({m_setAsideText, dismiss}, 8, Qt::AlignTop, m_setAsideText);

    auto* useThis = new QuietButton(QStringLiteral("Use this account's bench"), GSFont::smallPlus, std::nullopt);
    useThis->setObjectName(QStringLiteral("use-this-bench"));
    connect(useThis, &QuietButton::clicked, this, &SyncSection::replaceBench);
    m_switch = SettingsText::column(
        {SettingsText::note(QStringLiteral("Sign out and back in as the account this computer used before \u2014 or "
                                           "replace this computer's bench with this account's."),
                            StyledLabel::role(&Palette::ink2)),
         useThis},
        8);

    connect(m_syncNow, &AccentButton::clicked, this, [this] { m_wide.askForSync(); });
    auto* signOut = new QuietButton(QStringLiteral("Sign out"), GSFont::small, std::nullopt);
    signOut->setObjectName(QStringLiteral("sign-out"));
    connect(signOut, &QuietButton::clicked, &m_auth, &SupabaseAuth::signOut);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        SettingsText::row({new ColourDot(6, [](const Look& look) { return look.palette.accent; }), signedInAs}, 8,
                          Qt::AlignVCenter, signedInAs));
    for (QWidget* part : {static_cast<QWidget*>(m_synced), static_cast<QWidget*>(m_status), m_setAside,
                          static_cast<QWidget*>(m_schema), m_switch})
        column->addWidget(part);
    column->addWidget(SettingsText::row({m_syncNow, signOut}, 12, Qt::AlignVCenter));
    column->addWidget(SettingsText::note(
        QStringLiteral("Signing out leaves everything on this computer exactly as it is. It only stops the copying.")));

    connect(&m_wide, &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::cloudToken)
            checkSchema();
        follow();
    });
    checkSchema();
    follow();
}

SyncSection::~SyncSection() = default;

void SyncSection::follow()
{
    m_synced->setText(SyncStatusText::synced(m_wide.lastCloudSyncAt(), QDateTime::currentDateTimeUtc()));
    // The last round's word, under when it was: a failure in the failure
    // colour, as the sync's own.
    const std::optional<QString> status = m_wide.cloudStatus();
    m_status->setText(status.value_or(QString()));
    m_status->setColour(StyledLabel::role(m_wide.syncTrouble() ? &Palette::danger : &Palette::accent));
    m_status->setVisible(status.has_value());
    const std::optional<QDateTime> setAside = m_wide.storeSetAsideAt();
    if (setAside)
        m_setAsideText->setText(
            QStringLiteral("On %1 the bench on this computer could not be opened. It was set aside, not deleted "
                           "\u2014 the files are in the data folder beside the new one \u2014 and the bench came back "
                           "from your account.")
                .arg(shortMonthDay(*setAside, Calendar::current())));
    m_setAside->setVisible(setAside.has_value());
    const std::optional<SyncStatusText::SchemaLine> schema =
        SyncStatusText::schema(m_databaseVersion, CloudStore::neededSchemaVersion);
    if (schema) {
        m_schema->setText(schema->text);
        m_schema->setColour(schema->tone == SyncStatusText::SchemaTone::behind
                                ? StyledLabel::fixed(SyncStatusText::behindAmber())
                                : StyledLabel::role(&Palette::dim));
    }
    m_schema->setVisible(schema.has_value());
    m_switch->setVisible(m_wide.benchBelongsToAnotherAccount());
    if (m_clearProblem && !m_wide.benchBelongsToAnotherAccount())
        m_clearProblem->deleteLater();
    const bool syncing = m_wide.isCloudSyncing();
    m_syncNow->setTitle(syncing ? QStringLiteral("Syncing\u2026") : QStringLiteral("Sync now"));
    m_syncNow->setEnabled(!syncing);
}

void SyncSection::checkSchema()
{
    m_schemaCheck = std::make_unique<QObject>();
    CloudStore::checkSchema(CloudStore::Handle{.auth = &m_auth, .transport = &m_auth.transport()}, m_schemaCheck.get(),
                            [this](std::expected<std::optional<qint64>, CloudStore::SyncError> r) {
                                if (r)
                                    m_databaseVersion = *r;
                                else
                                    m_databaseVersion.reset();
                                follow();
                            });
}

void SyncSection::replaceBench()
{
    if (!m_confirm(window()))
        return;
    if (m_clearProblem)
        m_clearProblem->deleteLater();
    // The account's first sync must not meet the old bench, so a clearing that
    // failed ends the switch here, with the bench and the marks as they were.
    if (const auto cleared = CloudStore::clearBench(m_context); !cleared) {
        m_clearProblem = new ProblemBox(
            QStringLiteral("The bench on this computer could not be cleared, so it stays as it was and nothing was "
                           "brought in: %1")
                .arg(cleared.error().message()));
        m_clearProblem->setObjectName(QStringLiteral("clear-problem"));
        m_switch->layout()->addWidget(m_clearProblem);
        return;
    }
    m_wide.setCloudMarks(CloudStore::Marks{});
    m_wide.setLastCloudSyncAt(std::nullopt);
    m_wide.setBenchBelongsToAnotherAccount(false);
    m_wide.askForSync();
}

#include "moc_sync_section.cpp"
