#pragma once

#include "platform/defaults.h"
#include "support/silent_secret_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test in a session whose Secret Service never answers, as a keychain does
// whose unlock prompt nobody answers. Such tests run as a test entry of their
// own, a session without a real Secret Service that sets
// TAVRIN_SILENT_KEYCHAIN; elsewhere they are skipped.
class SilentKeychainTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("TAVRIN_SILENT_KEYCHAIN"))
            GTEST_SKIP() << "runs as its folder's silent_keychain test";
        // The test's session bus holds no other Secret Service.
        const std::expected<SilentSecretService*, QString> bus = SilentSecretService::onSessionBus();
        ASSERT_TRUE(bus) << bus.error().toStdString();
        keychain = *bus;
    }

    SilentSecretService* keychain = nullptr;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
};
