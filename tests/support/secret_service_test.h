#pragma once

#include "platform/keychain.h"

#include <QUuid>

#include <gtest/gtest.h>

// Outside the Secret Service session of tests/support/with-secret-service the
// calling test is skipped rather than reach the user's own keyring, and fails
// when the peers are required; the caller returns when the test is over.
inline void requireSecretService()
{
    if (qEnvironmentVariableIsSet("TAVRIN_SECRET_SERVICE_SESSION"))
        return;
    if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
        FAIL() << "no Secret Service: run under tests/support/with-secret-service";
    GTEST_SKIP() << "no Secret Service: run under tests/support/with-secret-service";
}

// A keychain service of its own for one test.
inline Keychain freshTestKeychain()
{
    return Keychain(Keychain::standardService() + u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A test of the keychain against the real Secret Service that
// tests/support/with-secret-service runs for the test executable. Each test
// gets a keychain service of its own.
class SecretServiceTest : public testing::Test {
protected:
    void SetUp() override { requireSecretService(); }

    static Keychain freshKeychain() { return freshTestKeychain(); }

    Keychain keychain = freshKeychain();
};
