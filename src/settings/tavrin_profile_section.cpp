#include "settings/tavrin_profile_section.h"

#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "settings/body_control.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "settings/tavrin_support_sheet.h"
#include "stack/stack_color.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString loadingWords = QStringLiteral("Reading your account\u2026");
const QString nothingReadWords = QStringLiteral("Nothing read yet.");
const QString deleteWarning =
    QStringLiteral("This removes your account and all its data for good. It cannot be undone.");

// The one button that deletes the account: a fixed red, whatever the look,
// so it never reads as the accent.
class ConfirmDeletionButton : public TitledButton {
public:
    ConfirmDeletionButton() : TitledButton(QStringLiteral("Yes, delete my account"), GSFont::buttonSmall, 12, 6, 5) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool enabled = isEnabled();
        painter.setOpacity(enabled ? 1.0 : 0.55);
        KitPainting::fillRounded(painter, rect(), radius(), StackColor::stackRed);
        KitPainting::drawText(painter, contentRect(), title(), styled(titleFont()).font(), StackColor::stackPaper);
    }
};

// A row of the section: a wrapping sentence, the space, then the controls.
QWidget* profileRow(QWidget* lead, const QList<QWidget*>& trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(lead, 1);
    for (QWidget* widget : trailing)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

TavrinProfileSection::TavrinProfileSection(SupabaseAuth* account, QWidget* parent)
    : QWidget(parent), m_account(account),
      m_line(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::dim))), m_groups(new QWidget),
      m_prerelease(new SettingsCheck), m_confirm(new ConfirmDeletionButton),
      m_delete(new QuietButton(QStringLiteral("Delete account"), GSFont::small, LookScope::of(this).palette.danger)),
      m_groupProblem(SettingsText::note({}, StyledLabel::role(&Palette::danger)))
{
    setObjectName(QStringLiteral("profile-section"));
    m_line->setObjectName(QStringLiteral("profile-line"));
    m_line->setWrapping(0);
    m_groupProblem->setObjectName(QStringLiteral("profile-problem"));

    auto* support = new OutlineButton(QStringLiteral("Support"), GSFont::buttonSmall, 12, 6, 5);
    support->setObjectName(QStringLiteral("support"));
    connect(support, &OutlineButton::clicked, this, &TavrinProfileSection::openSupport);
    QWidget* supportRow =
        profileRow(SettingsText::note(QStringLiteral("Something wrong, or something you would like?")), {support});

    m_prerelease->setObjectName(QStringLiteral("include-prerelease"));
    m_prerelease->setAccessibleName(QStringLiteral("Include pre-releases"));
    connect(m_prerelease, &QCheckBox::toggled, this, &TavrinProfileSection::savePrerelease);
    auto* prereleaseWords = SettingsText::column(
        {new StyledLabel(QStringLiteral("Include pre-releases"), GSFont::body, StyledLabel::role(&Palette::ink)),
         SettingsText::note(QStringLiteral("Show alpha, beta, and RC versions"))},
        3);

    m_delete->setObjectName(QStringLiteral("delete-account"));
    connect(m_delete, &QuietButton::clicked, this, [this] { setConfirming(true); });
    m_idleRow = profileRow(
        SettingsText::note(QStringLiteral("Permanently delete your account and all associated data.")), {m_delete});
    m_confirm->setObjectName(QStringLiteral("confirm-delete"));
    connect(m_confirm, &TitledButton::clicked, this, &TavrinProfileSection::confirmDeletion);
    auto* cancel = new QuietButton(QStringLiteral("Cancel"), GSFont::small);
    cancel->setObjectName(QStringLiteral("cancel-delete"));
    connect(cancel, &QuietButton::clicked, this, [this] { setConfirming(false); });
    m_confirmRow = profileRow(SettingsText::note(deleteWarning), {m_confirm, cancel});

    auto* groups = new QVBoxLayout(m_groups);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(22);
    groups->addWidget(supportRow);
    groups->addWidget(SettingsText::column(
        {new SectionHeading(QStringLiteral("VERSION PREFERENCES")), profileRow(prereleaseWords, {m_prerelease})}, 10));
    groups->addWidget(
        SettingsText::column({new SectionHeading(QStringLiteral("DANGER ZONE")), m_idleRow, m_confirmRow}, 10));
    groups->addWidget(m_groupProblem);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_line);
    column->addWidget(m_groups);

    if (m_account)
        connect(m_account, &SupabaseAuth::phaseChanged, this, &TavrinProfileSection::followSignIn);
    refresh();
}

void TavrinProfileSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_readSignedIn = signedIn();
    load();
}

bool TavrinProfileSection::signedIn() const
{
    return m_account && m_account->phase().kind == SupabaseAuth::Phase::Kind::signedIn;
}

TavrinClient TavrinProfileSection::client() const
{
    return TavrinClient(*m_account, m_account->transport());
}

void TavrinProfileSection::followSignIn()
{
    // Another account may have signed in: its row is read anew. A section
    // not shown reads when it is.
    if (isVisible() && m_readSignedIn != signedIn()) {
        m_readSignedIn = signedIn();
        load();
    }
    refresh();
}

void TavrinProfileSection::load()
{
    if (!signedIn() || m_loading)
        return;
    m_loading = true;
    refresh();
    client().profile(this, [this](std::expected<std::optional<TavrinProfile>, SupabaseError> read) {
        m_loading = false;
        if (read) {
            m_profile = std::move(*read);
            m_problem.reset();
        } else {
            // A row that does not decode is only reported: what was read
            // before stays, and nothing is written back. The line sits at the
            // foot of the page, below the phone's, so it says what it is about.
            m_problem =
                QStringLiteral("Your account's profile could not be read: %1").arg(m_account->explain(read.error()));
        }
        refresh();
    });
}

void TavrinProfileSection::perform(
    std::function<void(const TavrinClient&, const QObject* context, std::function<void(std::optional<QString>)>)> write)
{
    if (m_working)
        return;
    m_working = true;
    m_problem.reset();
    refresh();
    // The write belongs to the sign-in, so it runs to its end even when the
    // settings window closes meanwhile; its answer shows while the section lives.
    write(client(), m_account, [section = QPointer(this)](std::optional<QString> failure) {
        if (!section)
            return;
        section->m_working = false;
        if (failure)
            section->m_problem = std::move(failure);
        section->refresh();
    });
}

void TavrinProfileSection::savePrerelease(bool include)
{
    if (!m_profile)
        return;
    const QUuid id = m_profile->id;
    perform([section = QPointer(this), account = m_account, include, id](const TavrinClient& client,
                                                                         const QObject* context, auto finish) {
        client.setIncludePrerelease(include, id, context,
                                    [section, account, include, finish](std::expected<void, SupabaseError> written) {
                                        if (!written)
                                            return finish(account->explain(written.error()));
                                        if (section && section->m_profile)
                                            section->m_profile->include_prerelease = include;
                                        finish(std::nullopt);
                                    });
    });
    // The switch shows the stored value until the backend accepts the new one.
    refresh();
}

void TavrinProfileSection::confirmDeletion()
{
    perform([account = m_account](const TavrinClient& client, const QObject* context, auto finish) {
        client.deleteAccount(context, [account, finish](std::expected<void, SupabaseError> deleted) {
            if (!deleted)
                return finish(account->explain(deleted.error()));
            account->signOut();
            finish(std::nullopt);
        });
    });
}

void TavrinProfileSection::setConfirming(bool confirming)
{
    m_confirmingDelete = confirming;
    refresh();
    // The keyboard goes on with the row that took the place of the pressed one.
    if (confirming)
        m_confirm->setFocus(Qt::TabFocusReason);
    else
        m_delete->setFocus(Qt::TabFocusReason);
}

void TavrinProfileSection::openSupport()
{
    if (m_sheet)
        return;
    QWidget* host = window();
    m_sheet = new TavrinSupportSheet(m_profile ? m_profile->email : QString(), *m_account, host);
    connect(m_sheet, &TavrinSupportSheet::finished, this, [this] { m_sheet = nullptr; });
    m_sheet->show();
}

void TavrinProfileSection::refresh()
{
    // Signed out, both parts hide; the section itself stays, so it knows
    // when its page is shown.
    const bool in = signedIn();
    m_line->setVisible(in && !m_profile);
    m_groups->setVisible(in && m_profile);
    if (!m_profile) {
        m_line->setText(m_loading ? loadingWords : m_problem.value_or(nothingReadWords));
        m_line->setColour(StyledLabel::role(m_problem && !m_loading ? &Palette::danger : &Palette::dim));
    }
    if (m_profile) {
        const QSignalBlocker quiet(m_prerelease);
        m_prerelease->setChecked(m_profile->include_prerelease);
    }
    m_prerelease->setEnabled(!m_working);
    m_confirm->setEnabled(!m_working);
    m_confirm->setTitle(m_working ? QStringLiteral("Deleting\u2026") : QStringLiteral("Yes, delete my account"));
    m_idleRow->setVisible(!m_confirmingDelete);
    m_confirmRow->setVisible(m_confirmingDelete);
    m_groupProblem->setVisible(m_problem.has_value());
    m_groupProblem->setText(m_problem.value_or(QString()));
}

#include "moc_tavrin_profile_section.cpp"
