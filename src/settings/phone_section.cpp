/*
 * Ties three checkboxes to stored settings and lists the devices allowed here. A toggle writes to
 * Defaults; a change to one of those keys, to the account's phase or to the vault leads to
 * refresh(), which reads the stored values again. The device rows go their own way: fillDevices()
 * rebuilds them all when the list changes, and a Remove click passes the device's id back to
 * RelayDevices. The wiring and refresh() share the table from boxes(), so a further checkbox needs
 * its entry there.
 */
#include "settings/phone_section.h"

#include "account/supabase_auth.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "relay/relay_devices.h"
#include "settings/body_control.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString signedInWords = QStringLiteral(
    "Tavrin on your phone, signed in to this account, can browse the repositories in Code and save changes to their "
    "files. The first time a phone or browser connects, this computer asks you to allow it. It works while Tavrin is "
    "running here and the computer is awake. A closed lid still sleeps.");
const QString signedOutWords =
    QStringLiteral("Sign in above first: the phone finds this computer through your Tavrin account.");

} // namespace

PhoneSection::PhoneSection(Defaults& defaults, SupabaseAuth* account, MacLink::RelayDevices& devices, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_account(account), m_devices(devices),
      m_relay(new SettingsCheck(QStringLiteral("Let my phone open and edit files on this computer"))),
      m_keepAwake(new SettingsCheck(QStringLiteral("Keep this computer awake while it's plugged in"))),
      m_onNetwork(new SettingsCheck(QStringLiteral("Let dev servers started from my phone listen on the local network"))),
      m_explanation(SettingsText::note({})), m_vaultProblem(SettingsText::note({}, StyledLabel::role(&Palette::danger))),
      m_allowed(new QWidget)
{
    setObjectName(QStringLiteral("phone-section"));
    m_relay->setObjectName(QStringLiteral("phone-relay"));
    m_keepAwake->setObjectName(QStringLiteral("phone-keep-awake"));
    m_onNetwork->setObjectName(QStringLiteral("phone-on-network"));
    m_allowed->setObjectName(QStringLiteral("phone-allowed"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SectionHeading(QStringLiteral("PHONE")));
    column->addWidget(m_relay);
    column->addWidget(m_keepAwake);
    column->addWidget(m_onNetwork);
    column->addWidget(m_explanation);
    m_vaultProblem->setObjectName(QStringLiteral("phone-vault-problem"));
    column->addWidget(m_vaultProblem);
    column->addWidget(m_allowed);
    auto* allowedColumn = new QVBoxLayout(m_allowed);
    allowedColumn->setContentsMargins(0, 0, 0, 0);
    allowedColumn->setSpacing(6);

    // The lambda copies the view, not the text it points to, so the characters of each key must
    // outlive this section.
    for (const auto& [check, key, absent] : boxes())
        connect(check, &QCheckBox::toggled, this, [this, key](bool on) { m_defaults.setBool(key, on); });
    // A change to any other key is passed over. The keys are compared by their text.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& changed) {
        if (std::ranges::any_of(boxes(), [&](const Box& box) { return box.key == changed; }))
            refresh();
    });
    // Without an account there is no phase to follow: signedIn() stays false, and the boxes stay
    // disabled.
    if (m_account)
        connect(m_account, &SupabaseAuth::phaseChanged, this, &PhoneSection::refresh);
    connect(&m_devices, &MacLink::RelayDevices::devicesChanged, this, &PhoneSection::fillDevices);
    connect(&m_devices, &MacLink::RelayDevices::vaultChanged, this, &PhoneSection::refresh);
    // The signals tell only of later changes, so both halves of the section are filled once here.
    refresh();
    fillDevices();
}

bool PhoneSection::signedIn() const
{
    // No account counts as signed out, and so does every phase other than signedIn.
    return m_account && m_account->phase().kind == SupabaseAuth::Phase::Kind::signedIn;
}

QList<PhoneSection::Box> PhoneSection::boxes() const
{
    // The last value of each entry is what its box shows while nothing is stored under the key.
    return {{m_relay, DefaultsKeys::relayEnabled, DefaultsKeys::relayEnabledAbsent},
            {m_keepAwake, DefaultsKeys::relayKeepAwake, DefaultsKeys::relayKeepAwakeAbsent},
            {m_onNetwork, DefaultsKeys::relayServersOnNetwork, DefaultsKeys::relayServersOnNetworkAbsent}};
}

void PhoneSection::refresh()
{
    // Read before the loop because the relay's setting also decides whether the other two boxes
    // can be used. Signed in with the relay off, only the relay's box is enabled; signed out, none
    // is.
    const bool enabled = m_defaults.boolValue(DefaultsKeys::relayEnabled).value_or(DefaultsKeys::relayEnabledAbsent);
    for (const auto& [check, key, absent] : boxes()) {
        // A disabled box keeps showing what is stored.
        const QSignalBlocker quiet(check);
        // With its signals on, setChecked() would emit toggled when the state changes, and the
        // handler would store the value. An absent setting would then be written down as if the
        // user had chosen it.
        check->setChecked(m_defaults.boolValue(key).value_or(absent));
        // The relay's own box waits for the sign-in; the others for the relay too.
        check->setEnabled(signedIn() && (check == m_relay || enabled));
    }
    m_explanation->setText(signedIn() ? signedInWords : signedOutWords);
    const bool failed = m_devices.vault() == MacLink::RelayDevices::Vault::failed;
    m_vaultProblem->setVisible(failed);
    // The text is emptied as well as hidden, so an old reason does not linger in the label once
    // the vault can be read.
    m_vaultProblem->setText(failed ? QStringLiteral("The phone link is off: its paired devices could not be read from "
                                                    "the keyring. %1")
                                         .arg(m_devices.vaultProblem())
                                   : QString());
}

void PhoneSection::fillDevices()
{
    QLayout* column = m_allowed->layout();
    // takeAt() gives up the layout item, and deleting that item does not delete its widget, so
    // both are deleted. It returns null once the column is empty, which ends the loop. The widgets
    // go at once, so this must not run inside a click on one of their own buttons.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<MacLink::RelayDevices::Device>& devices = m_devices.devices();
    // The heading is added to the same column as the rows and is cleared with them. With no
    // devices the whole group is hidden and the column stays empty.
    m_allowed->setVisible(!devices.isEmpty());
    if (devices.isEmpty())
        return;
    column->addWidget(SettingsText::note(QStringLiteral("Allowed on this computer")));
    for (const MacLink::RelayDevices::Device& device : devices) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new StyledLabel(device.name, GSFont::body, StyledLabel::role(&Palette::ink2)));
        // The time is turned to local before the date is taken, since the day can differ: 23:30
        // UTC on May 1 is already May 2 two hours further east.
        line->addWidget(new StyledLabel(QLocale().toString(device.added.toLocalTime().date(), QStringLiteral("MMM d, yyyy")),
                                        GSFont::small, StyledLabel::role(&Palette::dim)));
        line->addStretch(1);
        auto* remove = new OutlineButton(QStringLiteral("Remove"), GSFont::buttonSmall, 10, 4, 5);
        remove->setObjectName(QStringLiteral("remove-device"));
        remove->setAccessibleName(QStringLiteral("Remove %1").arg(device.name));
        // Copied because the lambda outlives the loop, while `device` refers into a list that may
        // have changed by the time of the click.
        const QString id = device.id;
        // Removing rebuilds the rows, this button's among them, so the
        // forgetting waits until the click has been handled.
        connect(remove, &OutlineButton::clicked, this, [this, id] {
            // With the section as its context, the queued call is dropped if the section is
            // destroyed first.
            QMetaObject::invokeMethod(this, [this, id] { m_devices.forget(id); }, Qt::QueuedConnection);
        });
        line->addWidget(remove);
        column->addWidget(row);
    }
}

#include "moc_phone_section.cpp"
