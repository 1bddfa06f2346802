/*
 * Points the global client settings at a loopback web service, two temporary folders and a fake
 * clock, then runs one server-configuration request to completion before each account test. SetUp
 * saves the settings, writes the local config file, resets the static configuration and waits
 * until it reports loaded. TearDown resets that configuration again and writes the saved settings
 * back. lastRequest and contains let tests inspect what the service received.
 */
#pragma once
// A loopback web service with the server configuration already loaded from it, for the account services.
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "TestSupport.h"
#include "../Common/TolvexTestSupport.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <string>

namespace tolvex_test
{
class ServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are global, so this copy is what TearDown restores; without it later tests
        // would keep this test's host, port and folders.
        saved = tolvex::settings();
        tolvex::settings().configHost = "127.0.0.1";
        tolvex::settings().configPort = service.port();
        tolvex::settings().documentsDir = documents.path();
        tolvex::settings().configDir = bundle.path();
        const char local[] = "QVD: 1234\r\n";
        ASSERT_TRUE(tessim_test::writeAll(bundle.file("oconf.bar"), local, sizeof local - 1));
        TolvexSereverConfig::Reset();
        // The config request runs under the fake clock, so any times it records are fixed rather
        // than real.
        clock.setTimeOfDayMs(1765700000000LL);
        TolvexSereverConfig config("2.1.0");
        RecordingObserver observer;
        int result = -2;
        ASSERT_EQ(config.SendGetServerConfig(result), 1);
        ASSERT_TRUE(updateUntilIdle(config));
        ASSERT_TRUE(TolvexSereverConfig::IsLoadConfig());
        service.command("clear");
    }
    void TearDown() override
    {
        TolvexSereverConfig::Reset();
        tolvex::settings() = saved;
    }
    // The JSON of the last request the service received, or an empty text.
    std::string lastRequest()
    {
        const std::vector<std::string> all = service.requests();
        return all.empty() ? std::string() : all.back();
    }

    tolvex::Settings saved;
    tessim_test::TolvexWebService service;
    tessim_test::TempDir documents;
    tessim_test::TempDir bundle;
    platform::FakeClock clock;
    // Members are built in declaration order, so clock exists before useClock installs it and is
    // destroyed after that scope ends.
    platform::ScopedClock useClock{clock};
};

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace tolvex_test
