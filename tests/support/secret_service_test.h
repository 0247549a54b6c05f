#pragma once

#include "platform/keychain.h"

#include <QUuid>

#include <gtest/gtest.h>

// A test of the keychain against the real Secret Service that
// tests/support/with-secret-service runs for the test executable. Each test
// gets a keychain service of its own. Outside that session the test is skipped
// rather than reach the user's own keyring, and fails when the peers are
// required.
class SecretServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("TAVRIN_SECRET_SERVICE_SESSION"))
            return;
        if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
            FAIL() << "no Secret Service: run under tests/support/with-secret-service";
        GTEST_SKIP() << "no Secret Service: run under tests/support/with-secret-service";
    }

    static Keychain freshKeychain()
    {
        return Keychain(Keychain::standardService() + u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    Keychain keychain = freshKeychain();
};
