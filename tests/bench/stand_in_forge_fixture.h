#pragma once

#include "bench_fixture.h"
#include "support/secret_service_test.h"
#include "support/stand_in_forges.h"

#include <memory>

// The fixture's bench with the app's forge services against the GitHub
// stand-in, held by the app-wide state as the app holds its own. Needs the
// Secret Service: a derived SetUp returns when this one skipped or failed.
class StandInForgeFixture : public BenchFixture {
protected:
    void SetUp() override
    {
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        forges = std::make_unique<StandInForges>(defaults);
        wide.setForges(forges->services.get());
    }

    void TearDown() override { wide.setForges(nullptr); }

    std::unique_ptr<StandInForges> forges;
};
