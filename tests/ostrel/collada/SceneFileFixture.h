#pragma once
// Fixtures of the scene-file tests: an engine device on the null driver (it brings the file system and the
// scene-file cache) and a folder with the files the writer wrote, optionally with a database opened on one
// or a scene built from one.
#include "SceneFileWriter.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CRootSceneNode.h"
#include <gtest/gtest.h>

namespace scene_file_test
{
// The device lives from SetUp to TearDown. `script`, when given, is run by the writer (see runWriter) once
// the device is there; a fixture that needs more set-up calls this SetUp first and returns on a fatal
// failure.
class DeviceFixture : public ::testing::Test
{
protected:
    explicit DeviceFixture(const char* script = nullptr) : m_script(script) {}

    void SetUp() override
    {
        ostrel::SCreationParameters params;
        params.DriverKind = 0;
        device = ostrel::createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        if (m_script)
        {
            ASSERT_TRUE(runWriter(dir, m_script));
        }
    }
    void TearDown() override
    {
        if (device) device->drop();
    }

    tessim_test::TempDir dir;
    ostrel::IDevice* device = nullptr;

private:
    const char* m_script;
};

// The same with `database` opened on `file`, one of the files the script writes, through `factory`; the
// database lets go of the file before the device goes.
class DatabaseFixture : public DeviceFixture
{
protected:
    DatabaseFixture(const char* script, const char* file, ostrel::collada::CColladaFactory* factory)
        : DeviceFixture(script), m_file(file), m_factory(factory)
    {
    }

    void SetUp() override
    {
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        database = ostrel::collada::CColladaDatabase(dir.file(m_file).c_str(), m_factory);
        ASSERT_NE(database.getFile(), nullptr);
    }
    void TearDown() override
    {
        database = ostrel::collada::CColladaDatabase();
        DeviceFixture::TearDown();
    }

    ostrel::collada::CColladaDatabase database;

private:
    const char* m_file;
    ostrel::collada::CColladaFactory* m_factory;
};

// The same with `root`, the scene built from `file`, one of the files the script writes, through the
// default factory on the device's driver.
class SceneFixture : public DeviceFixture
{
protected:
    SceneFixture(const char* script, const char* file) : DeviceFixture(script), m_file(file) {}

    void SetUp() override
    {
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        root = ostrel::collada::CColladaDatabase::constructScene(
            device->getVideoDriver(), dir.file(m_file).c_str(),
            &ostrel::collada::CColladaDatabase::DefaultFactory);
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override
    {
        if (root) root->drop();
        DeviceFixture::TearDown();
    }

    ostrel::collada::CRootSceneNode* root = nullptr;

private:
    const char* m_file;
};
} // namespace scene_file_test
