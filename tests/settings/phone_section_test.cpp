#include "settings/phone_section.h"

#include "settings_fixture.h"

#include "account/supabase_auth.h"
#include "platform/http_transport.h"
#include "forge/token_store.h"
#include "platform/defaults_keys.h"
#include "relay/relay_devices.h"
#include "settings/phone_approval.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>

namespace {

using Kind = SupabaseAuth::Phase::Kind;

MacLink::RelayDevices::Device allowedDevice(const QString& id, const QString& name, const QDate& added)
{
    return {.id = id, .name = name, .kind = QStringLiteral("phone"),
            .key = QString::fromLatin1(MacLink::PrivateKey::generate().publicKey().x963().toBase64()),
            .added = QDateTime(added, QTime(9, 30), Qt::UTC),
            .agreementKey = QString::fromLatin1(MacLink::PrivateKey::generate().publicKey().x963().toBase64())};
}

// The phone section over this test's settings, an account whose phase the
// test sets, and a registry whose device list lives in memory.
class PhoneSectionTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        requireSecretService();
        if (IsSkipped())
            return;
        account = std::make_unique<SupabaseAuth>(BackendConfig{}, TokenStore(freshTestKeychain()), transport, std::nullopt);
        makeDevices();
        ASSERT_TRUE(waitUntil([&] { return devices->vault() == MacLink::RelayDevices::Vault::open; }));
    }

    // The registry over the device list in memory, its vault being opened.
    void makeDevices()
    {
        devices = std::make_unique<MacLink::RelayDevices>(
            defaults,
            MacLink::DeviceVault{.open = [this]() -> std::expected<MacLink::VaultContents, KeychainError> {
                                     if (refusal)
                                         return std::unexpected(*refusal);
                                     return MacLink::VaultContents{.devices = kept, .agreement = MacLink::PrivateKey::generate()};
                                 },
                                 .save = [this](const QByteArray& bytes) { kept = bytes; }},
            MacLink::RelayDevices::Confirm(), QStringLiteral("computer"));
        devices->openVault();
    }

    PhoneSection* open()
    {
        return place(new PhoneSection(defaults, account.get(), *devices));
    }

    void allow(const QList<MacLink::RelayDevices::Device>& list)
    {
        devices->setDevices(list);
        fitWindow();
    }

    QList<OutlineButton*> removeButtons() const
    {
        return window.findChildren<OutlineButton*>(QStringLiteral("remove-device"));
    }

    void renderPhone(const QString& name) { render(name, QStringLiteral("phone")); }

    HTTPTransport transport;
    std::unique_ptr<SupabaseAuth> account;
    std::optional<QByteArray> kept;
    // What the keychain answers the next opening of the vault with, if it fails.
    std::optional<KeychainError> refusal;
    std::unique_ptr<MacLink::RelayDevices> devices;
};

} // namespace

TEST_F(PhoneSectionTest, TheBoxesFollowTheSignInAndTheRelaySettingWithoutChangingWhatIsStored)
{
    PhoneSection* section = open();
    EXPECT_FALSE(section->relayCheck().isChecked());
    EXPECT_FALSE(section->keepAwakeCheck().isChecked());
    EXPECT_FALSE(section->allowedGroup().isVisibleTo(&window));
    renderPhone(QStringLiteral("unpaired-signed-out"));

    struct State {
        Kind phase;
        bool enabled;
        bool relayEnabled;
        bool keepAwakeEnabled;
        bool explainsInFull;
    };
    for (const State& state : {State{Kind::signedOut, false, false, false, false},
                               State{Kind::needsCode, true, false, false, false},
                               State{Kind::signedIn, false, true, false, true},
                               State{Kind::signedIn, true, true, true, true},
                               State{Kind::failed, true, false, false, false}}) {
        SCOPED_TRACE(int(state.phase) * 10 + int(state.enabled));
        defaults.setBool(DefaultsKeys::relayEnabled, state.enabled);
        account->setPhase({.kind = state.phase, .email = QStringLiteral("ada@example.com")});
        EXPECT_EQ(section->relayCheck().isChecked(), state.enabled);
        EXPECT_EQ(section->relayCheck().isEnabled(), state.relayEnabled);
        EXPECT_EQ(section->keepAwakeCheck().isEnabled(), state.keepAwakeEnabled);
        EXPECT_EQ(section->onNetworkCheck().isEnabled(), state.keepAwakeEnabled);
        EXPECT_EQ(section->explanation().text().startsWith(QStringLiteral("Tavrin on your phone")), state.explainsInFull);
    }
}

// A keychain that cannot be read says why the phone link is off and what to do.
TEST_F(PhoneSectionTest, AKeychainThatDidNotAnswerSaysWhatToDo)
{
    refusal = KeychainError(KeychainError::Kind::unreachable, QStringLiteral("There is no session bus."));
    makeDevices();
    ASSERT_TRUE(waitUntil([&] { return devices->vault() == MacLink::RelayDevices::Vault::failed; }));
    open();
    auto* problem = window.findChild<StyledLabel*>(QStringLiteral("phone-vault-problem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisibleTo(&window));
    EXPECT_EQ(problem->text(), QStringLiteral("The phone link is off: its paired devices could not be read from the "
                                              "keyring. No keyring answered. There is no session bus. Tavrin keeps "
                                              "its secrets in the desktop's keyring; start one (GNOME Keyring or "
                                              "KWallet, for example), then try again."));
    renderPhone(QStringLiteral("keychain-unreachable"));
}

TEST_F(PhoneSectionTest, TheKeyboardTicksTheBoxesAndKeepAwakeWaitsForTheRelay)
{
    account->setPhase({.kind = Kind::signedIn, .email = QStringLiteral("ada@example.com")});
    PhoneSection* section = open();
    renderPhone(QStringLiteral("unpaired-signed-in"));
    section->relayCheck().setFocus();
    QTest::keyClick(&section->relayCheck(), Qt::Key_Space);
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::relayEnabled), true);
    ASSERT_TRUE(section->keepAwakeCheck().isEnabled());
    QTest::keyClick(&section->relayCheck(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return section->keepAwakeCheck().hasFocus(); }));
    QTest::keyClick(&section->keepAwakeCheck(), Qt::Key_Space);
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::relayKeepAwake), true);
    EXPECT_FALSE(section->onNetworkCheck().isChecked());
    QTest::keyClick(&section->keepAwakeCheck(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return section->onNetworkCheck().hasFocus(); }));
    QTest::keyClick(&section->onNetworkCheck(), Qt::Key_Space);
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::relayServersOnNetwork), true);

    // Clearing the relay disables the other box but keeps its choice.
    QTest::keyClick(&section->relayCheck(), Qt::Key_Space);
    EXPECT_FALSE(section->keepAwakeCheck().isEnabled());
    EXPECT_TRUE(section->keepAwakeCheck().isChecked());
    EXPECT_FALSE(section->onNetworkCheck().isEnabled());
    EXPECT_TRUE(section->onNetworkCheck().isChecked());
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::relayKeepAwake), true);

    // Signing out leaves both stored values alone.
    QTest::keyClick(&section->relayCheck(), Qt::Key_Space);
    account->setPhase({.kind = Kind::signedOut});
    EXPECT_TRUE(section->relayCheck().isChecked());
    EXPECT_FALSE(section->relayCheck().isEnabled());
    EXPECT_FALSE(section->keepAwakeCheck().isEnabled());
    EXPECT_EQ(section->explanation().text(),
              QStringLiteral("Sign in above first: the phone finds this computer through your Tavrin account."));
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::relayEnabled), true);
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::relayKeepAwake), true);
}

TEST_F(PhoneSectionTest, AllowedDevicesListAsTheyChangeAndRemoveForgetsOneFromTheKeyboard)
{
    account->setPhase({.kind = Kind::signedIn, .email = QStringLiteral("ada@example.com")});
    defaults.setBool(DefaultsKeys::relayEnabled, true);
    PhoneSection* section = open();
    using Device = MacLink::RelayDevices::Device;
    const Device first = allowedDevice(QStringLiteral("a"), QStringLiteral("Ann's phone"), QDate(2026, 3, 2));
    const Device second = allowedDevice(QStringLiteral("b"), QStringLiteral("Ann's phone"), QDate(2026, 11, 20));
    allow({first, second});
    ASSERT_TRUE(section->allowedGroup().isVisibleTo(&window));
    ASSERT_EQ(removeButtons().size(), 2);
    renderPhone(QStringLiteral("paired-devices"));

    OutlineButton* removeFirst = removeButtons().front();
    removeFirst->setFocus();
    QTest::keyClick(removeFirst, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return devices->devices().size() == 1; }));
    EXPECT_EQ(devices->devices().front().id, QStringLiteral("b"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(QJsonDocument::fromJson(*kept).array().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return removeButtons().size() == 1; }));

    QTest::mouseClick(removeButtons().front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return devices->devices().isEmpty(); }));
    EXPECT_FALSE(section->allowedGroup().isVisibleTo(&window));
}

TEST_F(PhoneSectionTest, ThePromptShowsTheCodeAndReturnDeclines)
{
    const MacLink::ApprovalAsk first{.name = QStringLiteral("Ann's phone"), .kind = QStringLiteral("phone"),
                                     .code = QStringLiteral("042 917")};
    std::optional<bool> answer;
    QMessageBox* box = PhoneApproval::ask(first, [&](bool allowed) { answer = allowed; });
    ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
    EXPECT_EQ(box->text(), QStringLiteral("Allow “Ann's phone” to use this computer?"));
    EXPECT_TRUE(box->informativeText().endsWith(QStringLiteral("it shows 042\u00a0917.")));
    renderScreens(*box, QStringLiteral("phone"), QStringLiteral("pairing-code"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, false);

    MacLink::ApprovalAsk again = first;
    again.note = QStringLiteral("Allowing it replaces the keys of “Ann's phone”, allowed here before. If that device "
                                "didn't just ask again, don't allow this.");
    answer.reset();
    box = PhoneApproval::ask(again, [&](bool allowed) { answer = allowed; });
    ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
    EXPECT_TRUE(box->informativeText().endsWith(QStringLiteral("\n\n") + *again.note));
    renderScreens(*box, QStringLiteral("phone"), QStringLiteral("approval-asked"));
    auto* allowButton = box->findChild<QPushButton*>(QStringLiteral("allow-device"));
    ASSERT_NE(allowButton, nullptr);
    allowButton->setFocus();
    QTest::keyClick(allowButton, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, true);
}

TEST_F(PhoneSectionTest, APhonesNameWithMarkupIsShownAsTypedInThePrompt)
{
    const QString name = QStringLiteral("<b>Bank</b> <img src=\"x\"><a href=\"https://x\">phone</a>");
    const MacLink::ApprovalAsk ask{.name = name, .kind = QStringLiteral("phone"), .code = QStringLiteral("042 917"),
                                   .note = QStringLiteral("Allowing it replaces the keys of “%1”.").arg(name)};
    std::optional<bool> answer;
    QMessageBox* box = PhoneApproval::ask(ask, [&](bool allowed) { answer = allowed; });
    ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
    for (const char* label : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        const auto* shown = box->findChild<QLabel*>(QString::fromLatin1(label));
        ASSERT_NE(shown, nullptr) << label;
        EXPECT_EQ(shown->textFormat(), Qt::PlainText) << label;
        EXPECT_TRUE(shown->text().contains(name)) << label;
    }
    renderScreens(*box, QStringLiteral("phone"), QStringLiteral("approval-markup-name"));
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, false);
}
