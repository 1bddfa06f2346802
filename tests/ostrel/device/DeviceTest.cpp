/*
 * Tests device creation through createDeviceEx and the parts each device builds. With driver kind
 * 0 it yields a full device whose video driver, 2D driver, GUI environment, scene manager, file
 * system and resource-file manager refer to one another; other kinds log an error and give no
 * device. Each device start raises InitializationCount and each final drop lowers it, so the tests
 * compare against the value read beforehand. Further tests cover logger adoption, event receivers,
 * the run loop and host flush, paused sleep, cursor geometry, the OS operator and the replaceable
 * factory.
 */
#include "TestSupport.h"
#include "ostrel/CIPhoneOSDevice.h"
#include "ostrel/COSOperator.h"
#include "ostrel/COstrelFactory.h"
#include "ostrel/CTimer.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/IVideoDriver.h"
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace ostrel;
using tessim_test::RecordingLogger;

namespace
{
// Kind 0 is the kind these tests use to get a device; the default kind needs a GL context that the
// test binary lacks.
SCreationParameters nullParams()
{
    SCreationParameters p;
    p.DriverKind = 0;
    return p;
}

// Gives distinct non-null pointer values for n; the tests only compare them by identity.
IEventReceiver* fakeReceiver(int n)
{
    return reinterpret_cast<IEventReceiver*>(static_cast<uintptr_t>(0x1000 * n));
}

// Records what the device asks of the platform.
struct RecordingHost : IDeviceHost
{
    // Counts calls so the test can see IDevice::flush reach the host.
    void flush() override { ++flushes; }
    // An empty folder string is reported to the device as null.
    const char* getResourceFolder() const override { return folder.empty() ? nullptr : folder.c_str(); }
    int flushes = 0;
    std::string folder;
};
} // namespace

TEST(Device, NullDriverKindGivesACompleteDevice)
{
    RecordingLogger log;
    // Read before creation because other tests may leave the count elsewhere; only the change is
    // checked.
    const s32 startsBefore = InitializationCount;
    IDevice* device = createDeviceEx(nullParams());
    ASSERT_NE(device, nullptr);
    // The caller holds the only reference, so the drop at the end must destroy the device.
    EXPECT_EQ(device->getReferenceCount(), 1);
    EXPECT_EQ(InitializationCount, startsBefore + 1);

    ASSERT_NE(device->getVideoDriver(), nullptr);
    EXPECT_EQ(device->getVideoDriver()->getDriverType(), 0u);
    // Kind 0 reports a 320 by 480 screen, the size the cursor tests below also rely on.
    EXPECT_EQ(device->getVideoDriver()->getScreenSize(), core::dimension2d<s32>(320, 480));
    ASSERT_NE(device->get2DDriver(), nullptr);
    EXPECT_EQ(device->get2DDriver()->getVideoDriver(), device->getVideoDriver());
    EXPECT_NE(device->getTimer(), nullptr);
    EXPECT_TRUE(device->getFileSystem());
    EXPECT_NE(device->getOSOperator(), nullptr);
    EXPECT_NE(device->getCursorControl(), nullptr);
    ASSERT_NE(device->getResFileManager(), nullptr);
    // The resource-file manager is a global set by this device and cleared when it is destroyed,
    // as checked after the drop.
    EXPECT_EQ(collada::CResFileManager::Inst, device->getResFileManager());
    EXPECT_EQ(device->getResFileManager()->getDevice(), device);
    EXPECT_TRUE(device->getResFileManager()->getAutoUnload());

    // The GUI environment and the scene manager are built over the parts made before them.
    auto* gui = static_cast<gui::CGUIEnvironment*>(device->getGUIEnvironment());
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->getVideoDriver(), device->getVideoDriver());
    EXPECT_EQ(gui->getOSOperator(), device->getOSOperator());
    EXPECT_EQ(gui->getFileSystem(), device->getFileSystem());
    scene::CSceneManager* smgr = device->getSceneManager();
    ASSERT_NE(smgr, nullptr);
    EXPECT_EQ(smgr->getGUIEnvironment(), device->getGUIEnvironment());
    EXPECT_EQ(smgr->getCursorControl(), device->getCursorControl());
    EXPECT_EQ(smgr->getVideoDriver(), device->getVideoDriver());
    EXPECT_EQ(smgr->getCurrentRenderedNode(), nullptr);
    // Driver: the device, the 2D driver, the GUI, the scene and its collision manager each hold one
    // reference (no built-in font is tried, so no sprite bank of one is left in the GUI's cache).
    EXPECT_EQ(device->getVideoDriver()->getReferenceCount(), 5);

    EXPECT_EQ(device->getVideoModeList(), nullptr);
    EXPECT_EQ(device->getColorFormat(), video::ECF_R5G6B5);
    EXPECT_FALSE(device->isFullscreen());
    EXPECT_TRUE(device->isWindowActive());
    EXPECT_FALSE(device->isWindowMinimized());

    // The start banner carries the library version; no warning follows because the default version
    // text is taken as matching, unlike the mismatch test below.
    EXPECT_TRUE(log.contains("Ostrel Engine version 0.1.0.2"));
    EXPECT_FALSE(log.hasLevel(ELL_WARNING));
    // The engine carries no built-in font: a start reports no error.
    EXPECT_FALSE(log.hasLevel(ELL_ERROR));

    // drop returns true when it destroyed the device, which also undoes the engine start and
    // clears the singleton.
    EXPECT_TRUE(device->drop());
    EXPECT_EQ(InitializationCount, startsBefore);
    EXPECT_EQ(collada::CResFileManager::Inst, nullptr);
}

TEST(Device, RefusedDriverKindsLogAndGiveNoDevice)
{
    // Kinds 128 and 256 get their own message, while unknown kinds, negative ones included, get
    // the generic one.
    struct
    {
        s32 kind;
        const char* message;
    } cases[] = {
        {128, "This driver is not available in OSX. Try OpenGL or Software renderer."},
        {256, "This driver is not available in OSX. Try OpenGL or Software renderer."},
        {7, "Unable to create video driver of unknown type."},
        {-1, "Unable to create video driver of unknown type."},
    };
    for (const auto& c : cases)
    {
        RecordingLogger log;
        // A fresh logger and start count per case, so each case's messages and counts are checked
        // on their own.
        const s32 startsBefore = InitializationCount;
        SCreationParameters p;
        p.DriverKind = c.kind;
        // The engine starts before the driver is tried, so a refused kind still logs the banner
        // and must undo its start.
        EXPECT_EQ(createDeviceEx(p), nullptr) << c.kind;
        EXPECT_TRUE(log.contains(c.message)) << c.kind;
        EXPECT_TRUE(log.hasLevel(ELL_ERROR));
        // The engine started for the device and stopped again with it.
        EXPECT_TRUE(log.contains("Ostrel Engine version"));
        EXPECT_EQ(InitializationCount, startsBefore);
    }
}

// No GL context is current in this test binary's unit tests: the GL driver refuses to start.
TEST(Device, GLDriverKindWithoutAGLContextGivesNoDevice)
{
    RecordingLogger log;
    const s32 startsBefore = InitializationCount;
    SCreationParameters p; // kind 1, as the application asks
    // Without a current GL context the GL driver refuses, and creation fails with the count back
    // where it was.
    EXPECT_EQ(createDeviceEx(p), nullptr);
    EXPECT_TRUE(log.contains("The GL of this context is not OpenGL ES 1.0 or 1.1."));
    EXPECT_EQ(InitializationCount, startsBefore);
}

TEST(Device, OtherVersionTextWarnsAndTheDeviceIsStillMade)
{
    RecordingLogger log;
    SCreationParameters p = nullParams();
    // A different version text only warns; creation goes on and the scene manager still exists.
    p.VersionText = "0.1.0.1";
    IDevice* device = createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device->getSceneManager(), nullptr);
    ASSERT_TRUE(log.hasLevel(ELL_WARNING));
    EXPECT_TRUE(
        log.contains("Warning: The library version of the Ostrel Engine (0.1.0.2) does not match the version "
                     "the application was compiled with (0.1.0.1). This may cause problems."));
    device->drop();
    // checkVersion compares against the library version and treats null as a mismatch.
    EXPECT_TRUE(IDevice::checkVersion("0.1.0.2"));
    EXPECT_FALSE(IDevice::checkVersion(nullptr));
}

TEST(Device, AdoptsTheInstalledLoggerAndPassesReceiversOn)
{
    RecordingLogger log;
    SCreationParameters p = nullParams();
    p.Receiver = fakeReceiver(1);
    p.FullScreen = true;
    IDevice* device = createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    // The device takes a reference to the logger it finds installed in Printer, raising its count
    // from 1 to 2.
    EXPECT_EQ(log.getReferenceCount(), 2);
    // The receiver from the creation parameters reaches the logger and the GUI environment as well
    // as the device.
    EXPECT_EQ(log.getReceiver(), fakeReceiver(1));
    auto* gui = static_cast<gui::CGUIEnvironment*>(device->getGUIEnvironment());
    EXPECT_EQ(gui->getUserEventReceiver(), fakeReceiver(1));
    EXPECT_TRUE(device->isFullscreen());

    // A receiver set later on the device is passed on to the same two holders.
    device->setEventReceiver(fakeReceiver(2));
    EXPECT_EQ(device->getEventReceiver(), fakeReceiver(2));
    EXPECT_EQ(log.getReceiver(), fakeReceiver(2));
    EXPECT_EQ(gui->getUserEventReceiver(), fakeReceiver(2));
    device->drop();
    // Dropping the device releases its logger reference but leaves the logger installed in
    // Printer.
    EXPECT_EQ(log.getReferenceCount(), 1);
    EXPECT_EQ(os::Printer::Logger, &log);
}

TEST(Device, ReleasingTheLastLoggerReferenceClearsThePrinter)
{
    CLogger* logger = new CLogger();
    CLogger* previous = os::Printer::Logger;
    // Installs a logger that only the printer slot and then the device refer to, to see what the
    // last release does.
    os::Printer::Logger = logger;
    IDevice* device = createDeviceEx(nullParams());
    ASSERT_NE(device, nullptr);
    // The device now holds the last reference, so destroying it must also empty Printer::Logger.
    logger->drop(); // only the device holds it now
    device->drop();
    EXPECT_EQ(os::Printer::Logger, nullptr);
    // Puts back whatever logger was installed before, so later tests see it.
    os::Printer::Logger = previous;
}

TEST(Device, TwoDevicesStartTheEngineOnce)
{
    // The count rises once per device and falls once per drop, reaching the starting value again
    // only after both are dropped.
    const s32 startsBefore = InitializationCount;
    IDevice* a = createDeviceEx(nullParams());
    IDevice* b = createDeviceEx(nullParams());
    EXPECT_EQ(InitializationCount, startsBefore + 2);
    a->drop();
    EXPECT_EQ(InitializationCount, startsBefore + 1);
    b->drop();
    EXPECT_EQ(InitializationCount, startsBefore);
}

TEST(Device, RunTicksUntilClosedAndFlushGoesToTheHost)
{
    // The host supplies the resource folder, which becomes the working directory, so the original
    // is saved here and restored at the end.
    RecordingHost host;
    tessim_test::TempDir dir;
    host.folder = dir.path();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);

    SCreationParameters p = nullParams();
    p.Host = &host;
    auto* device = static_cast<CIPhoneOSDevice*>(createDeviceEx(p));
    ASSERT_NE(device, nullptr);
    // The resource folder is the working directory from now on.
    EXPECT_TRUE(device->getFileSystem()->getWorkingDirectory() == dir.path() ||
                std::string(device->getFileSystem()->getWorkingDirectory()).find(dir.path()) !=
                    std::string::npos);

    // Each run advances the global tick count by one, including the run that returns false after
    // closeDevice.
    const u32 ticks = os::Timer::TickCount;
    EXPECT_TRUE(device->run());
    EXPECT_TRUE(device->run());
    EXPECT_EQ(os::Timer::TickCount, ticks + 2);
    device->closeDevice();
    EXPECT_FALSE(device->run());
    EXPECT_EQ(os::Timer::TickCount, ticks + 3);

    // flush is forwarded to the host exactly once here, and present with a null argument still
    // reports success.
    device->flush();
    EXPECT_EQ(host.flushes, 1);
    EXPECT_TRUE(device->present(nullptr));
    device->yield();
    device->drop();
    // Restores the working directory the device changed, so later tests resolve relative paths as
    // before.
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(Device, SleepWithPauseKeepsTheVirtualTime)
{
    IDevice* device = createDeviceEx(nullParams());
    ASSERT_NE(device, nullptr);
    CTimer* timer = device->getTimer();
    ASSERT_FALSE(timer->isStopped());

    device->run();
    const u32 before = timer->getTime();
    // A paused sleep (second argument true) holds virtual time for its length, so well under 100
    // ms of the 150 ms shows up in getTime.
    device->sleep(150, true);
    EXPECT_FALSE(timer->isStopped());
    device->run();
    EXPECT_LT(timer->getTime() - before, 100u);

    const u32 real = timer->getRealTime();
    // An unpaused sleep lets both real and virtual time run on by at least the 150 ms asked.
    device->sleep(150, false);
    EXPECT_GE(timer->getRealTime() - real, 150u);
    const u32 unpaused = timer->getTime();
    device->run();
    EXPECT_GE(timer->getTime() - unpaused, 150u);

    // A stopped timer stays stopped across a paused sleep.
    timer->stop();
    // A paused sleep restores the timer's prior state, so a timer stopped beforehand stays
    // stopped.
    device->sleep(1, true);
    EXPECT_TRUE(timer->isStopped());
    timer->start();
    device->drop();
}

TEST(CursorControl, PositionsOnA320By480Window)
{
    IDevice* device = createDeviceEx(nullParams());
    ASSERT_NE(device, nullptr);
    // Cast to the concrete cursor class to reach the float and reference-rectangle calls.
    auto* cursor = static_cast<CIPhoneOSDevice::CCursorControl*>(device->getCursorControl());
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_EQ(cursor->getPosition(), core::position2d<s32>(0, 0));
    // Relative positions scale by the 320 by 480 window: 0.5 gives (160, 240).
    cursor->setPosition(0.5f, 0.5f);
    EXPECT_EQ(cursor->getPosition(), core::position2d<s32>(160, 240));
    EXPECT_FLOAT_EQ(cursor->getRelativePosition().X, 0.5f);
    EXPECT_FLOAT_EQ(cursor->getRelativePosition().Y, 0.5f);
    // 0.999 times 320 is 319.68 and is stored as 319, and 0.25 times 480 gives 120, so the
    // fraction is cut off, not rounded.
    cursor->setPosition(core::position2d<f32>(0.999f, 0.25f));
    EXPECT_EQ(cursor->getPosition(), core::position2d<s32>(319, 120));
    cursor->setPosition(core::position2d<s32>(10, 20));
    EXPECT_EQ(cursor->getPosition(), core::position2d<s32>(10, 20));
    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());

    struct
    {
        // Per these cases a zero width or height is widened to 1 and the height 51 is stored as
        // 52, while 40 by 20 is kept as given.
        core::rect<s32> given, stored;
    } rects[] = {
        {core::rect<s32>(0, 0, 100, 51), core::rect<s32>(0, 0, 100, 52)},
        {core::rect<s32>(10, 10, 10, 10), core::rect<s32>(10, 10, 11, 11)},
        {core::rect<s32>(0, 0, 40, 20), core::rect<s32>(0, 0, 40, 20)},
    };
    for (auto& r : rects)
    {
        cursor->setReferenceRect(&r.given);
        EXPECT_EQ(cursor->getReferenceRect(), r.stored);
    }
    // Relative to a reference rectangle: the position over its size, the corner not subtracted.
    core::rect<s32> ref(5, 5, 45, 25);
    cursor->setReferenceRect(&ref);
    // Position (10, 20) over the 40 by 20 rectangle gives 10/40 = 0.25 and 20/20 = 1.
    EXPECT_FLOAT_EQ(cursor->getRelativePosition().X, 10.f / 40.f);
    EXPECT_FLOAT_EQ(cursor->getRelativePosition().Y, 20.f / 20.f);
    // Clearing the reference rectangle goes back to the window size, giving 10/320.
    cursor->setReferenceRect(nullptr);
    EXPECT_FALSE(cursor->isUsingReferenceRect());
    EXPECT_FLOAT_EQ(cursor->getRelativePosition().X, 10.f / 320.f);
    device->drop();
}

TEST(CursorControl, ZeroSizedWindowGivesZeroRelativePositions)
{
    // Built directly with a 0 by 0 window and no device; the relative position must come out as 0
    // rather than a division by zero.
    CIPhoneOSDevice::CCursorControl cursor(core::dimension2d<s32>(0, 0), nullptr);
    cursor.setPosition(7, 9);
    EXPECT_EQ(cursor.getRelativePosition().X, 0.f);
    EXPECT_EQ(cursor.getRelativePosition().Y, 0.f);
}

TEST(OSOperator, VersionClipboardAndMemory)
{
    // The version text ends in the byte 0xE9 to show how bytes above 0x7F widen.
    const char text[] = {'5', '.', '1', '0', ' ', static_cast<char>(0xE9), 0};
    // false skips the extra reference, so the intrusive_ptr takes over the one the new object
    // starts with.
    boost::intrusive_ptr<COSOperator> op(new COSOperator(text), false);
    const core::stringw& v = op->getOperationSystemVersion();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], L'5');
    EXPECT_EQ(v[5], static_cast<wchar_t>(-23)); // bytes are taken as signed
    // Without a platform the clipboard lives in this process.
    op->copyToClipboard("x\xC3\xA9");
    ASSERT_NE(op->getTextFromClipboard(), nullptr);
    EXPECT_STREQ(op->getTextFromClipboard(), "x\xC3\xA9");
    // Seeded with marker values: getSystemMemory fails here and must leave both outputs untouched.
    u32 total = 7, available = 9;
    EXPECT_FALSE(op->getSystemMemory(&total, &available));
    EXPECT_EQ(total, 7u);
    EXPECT_EQ(available, 9u);
}

TEST(OSOperator, ProcessorSpeedComesFromTheClockRate)
{
    tessim_test::TempDir dir;
    const std::string cpuinfo = dir.file("cpuinfo"), cpufreq = dir.file("cpufreq"),
                      none = dir.file("missing");
    const std::string info =
        "processor\t: 0\nmodel name\t: Test CPU\ncpu MHz\t\t: 2394.567\ncache size\t: 1 KB\n";
    ASSERT_TRUE(tessim_test::writeAll(cpuinfo, info.data(), info.size()));
    ASSERT_TRUE(tessim_test::writeAll(cpufreq, "1800000\n", 8));
    const std::string noMHz = "processor\t: 0\nBogoMIPS\t: 100.00\n";
    const std::string arm = dir.file("arm");
    ASSERT_TRUE(tessim_test::writeAll(arm, noMHz.data(), noMHz.size()));

    u32 mhz = 0;
    // With a cpu MHz line present, 2394.567 rounds to 2395 and the missing frequency file does not
    // matter.
    EXPECT_TRUE(COSOperator::readProcessorSpeedMHz(cpuinfo.c_str(), none.c_str(), &mhz));
    EXPECT_EQ(mhz, 2395u);
    // Without a MHz line the second file is read in kHz: 1800000 becomes 1800.
    EXPECT_TRUE(COSOperator::readProcessorSpeedMHz(arm.c_str(), cpufreq.c_str(), &mhz));
    EXPECT_EQ(mhz, 1800u);
    mhz = 42;
    // Neither source gives a figure, so the call fails and mhz keeps its 42.
    EXPECT_FALSE(COSOperator::readProcessorSpeedMHz(arm.c_str(), none.c_str(), &mhz));
    EXPECT_EQ(mhz, 42u); // unknown: nothing written
    // A null output pointer is accepted and the call still reports success.
    EXPECT_TRUE(COSOperator::readProcessorSpeedMHz(cpuinfo.c_str(), none.c_str(), nullptr));

    // This machine: either a real figure or unknown, never the kernel's tick rate by mistake.
    COSOperator op("x");
    u32 here = 0;
    // Checked only when a speed is found, since the machine running the tests may report none.
    if (op.getProcessorSpeedMHz(&here))
    {
        EXPECT_GT(here, 0u);
    }
}

TEST(EngineFactory, DefaultInstanceAndReplacement)
{
    // The installed factory is saved and the slot cleared, so getInstance has to make a default;
    // the saved one goes back at the end.
    COstrelFactory* saved = COstrelFactory::s_instance;
    COstrelFactory::s_instance = nullptr;
    COstrelFactory* first = COstrelFactory::getInstance();
    // A second call returns the same default object.
    EXPECT_EQ(COstrelFactory::getInstance(), first);

    // Records the order of the device's requests and what it has made by then.
    struct RecordingFactory : COstrelFactory
    {
        // Each override appends to calls and forwards to the default, so the device still gets
        // working parts.
        boost::intrusive_ptr<io::IFileSystem> createFileSystem() override
        {
            calls += "fs ";
            return COstrelFactory::createFileSystem();
        }
        gui::IGUIEnvironment* createGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fs,
                                                   video::IVideoDriver* driver, IOSOperator* op) override
        {
            // The GUI environment must be asked for only after the driver, OS operator and file
            // system exist.
            calls += driver && op && fs ? "gui(driver,os,fs) " : "gui(incomplete) ";
            return made = COstrelFactory::createGUIEnvironment(fs, driver, op);
        }
        scene::CSceneManager* createSceneManager(video::IVideoDriver* driver,
                                                 const boost::intrusive_ptr<io::IFileSystem>& fs,
                                                 gui::ICursorControl* cursor,
                                                 gui::IGUIEnvironment* g) override
        {
            // The scene manager must receive the GUI environment just made, along with the driver,
            // cursor and file system.
            calls +=
                driver && cursor && fs && g == made ? "scene(driver,cursor,fs,gui)" : "scene(incomplete)";
            return COstrelFactory::createSceneManager(driver, fs, cursor, g);
        }
        std::string calls;
        gui::IGUIEnvironment* made = nullptr;
    } mine;
    // Storing a factory in s_instance makes getInstance, and through it createDeviceEx, use it.
    COstrelFactory::s_instance = &mine;
    EXPECT_EQ(COstrelFactory::getInstance(), &mine);
    IDevice* device = createDeviceEx(nullParams());
    // The expected string fixes the order: file system, then GUI, then scene.
    EXPECT_EQ(mine.calls, "fs gui(driver,os,fs) scene(driver,cursor,fs,gui)");
    device->drop();

    COstrelFactory::s_instance = nullptr;
    // Clearing the override returns the same default made at the start, not a second one.
    EXPECT_EQ(COstrelFactory::getInstance(), first); // the one default, made once
    boost::intrusive_ptr<io::IFileSystem> fs = first->createFileSystem();
    // createFileSystem hands over a fresh file system held only by this pointer.
    EXPECT_EQ(fs->getReferenceCount(), 1);
    // Puts back the saved factory, or the default if none was saved, so s_instance is not left on
    // the local factory.
    COstrelFactory::s_instance = saved ? saved : first;
}
