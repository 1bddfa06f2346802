// The Bluetooth transport over the in-process nearby air: the controller table, devices that find and
// connect to each other by themselves, frames between them (also frames larger than one datagram), the
// receive buffer that refuses what does not fit whole, the failure of the radio, idle recycling, parked
// sessions taken back, and devices left alone while the player is not in a room.
#include "Network/DataPacket.h"
#include "Network/NetworkHost.h"
#include "Network/bluetooth/BluetoothController.h"
#include "Network/bluetooth/UdpConnectionByBt.h"
#include "platform/Nearby.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{
bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class WelcomeHost : public INetworkHost
{
public:
    bool IsHost() override { return false; }
    int GetMultiGameMode() override { return 0; }
    int GetMultiPieceTimer() override { return 0; }
    std::string GetRoomName() override { return ""; }
    bool IsHumanClientInRoom(const CConnection*) override { return false; }
    bool IsNearbyPlayWelcome() override { return welcome; }
    bool welcome = true;
};

struct Air
{
    Air()
    {
        platform::setNearbyAir(air);
        Net_SetParkingWait(4, 20);
        CUdpConnectionByBt::ResetProgramDeviceState();
    }
    ~Air()
    {
        EXPECT_TRUE(Net_WaitBackgroundIdle(5000));
        platform::setNearbyAir(nullptr);
        Net_SetParkingWait(24, 500);
    }
    std::shared_ptr<platform::InProcessNearbyAir> air = std::make_shared<platform::InProcessNearbyAir>();
};

ContentDataPacket Packet(int bodyInts)
{
    ContentDataPacket p;
    for (int i = 0; i < bodyInts; ++i)
        p.addInt(i * 7);
    return p;
}
} // namespace

TEST(BtController, TheTableHoldsFifteenAndRefusesBadIndexes)
{
    Air a;
    CUdpConnectionByBt owner;
    EXPECT_EQ(Net_CreateBluetoothController(2, 3, nullptr), -2);
    std::vector<int> made;
    for (int i = 0; i < 15; ++i)
        made.push_back(Net_CreateBluetoothController(2, 3, &owner));
    for (int index : made)
        EXPECT_TRUE(index >= 1 && index <= 15);
    EXPECT_EQ(Net_CreateBluetoothController(2, 3, &owner), -1);
    for (int bad : {0, 16, -1})
    {
        EXPECT_EQ(Net_ReleaseObject(bad, true), -2);
        EXPECT_EQ(Net_SendData(bad, "x", 1, 5), -2);
        EXPECT_EQ(Net_ClientConnect(bad, 5), -2);
    }
    // A freed slot is found again by the search that goes round the table.
    EXPECT_EQ(Net_ReleaseObject(made[3], false), 0);
    EXPECT_EQ(Net_CreateBluetoothController(2, 3, &owner), made[3]);
    for (int index : made)
        Net_ReleaseObject(index, false);
    EXPECT_EQ(Net_ReleaseObject(made[0], false), 0); // empty slot
}

TEST(BtController, AParkedSessionIsTakenBackByTheNextController)
{
    Air a;
    CUdpConnectionByBt owner;
    const int first = Net_CreateBluetoothController(2, 3, &owner);
    const unsigned id = Net_GetOwnPeerId(first);
    Net_ReleaseObject(first, true);
    const int second = Net_CreateBluetoothController(2, 3, &owner);
    EXPECT_EQ(Net_GetOwnPeerId(second), id);
    EXPECT_EQ(Net_ParkedSessionCount(), 0u);
    Net_ReleaseObject(second, true);
    // Nobody takes it this time: it is let go after the parking wait.
    EXPECT_TRUE(Net_WaitBackgroundIdle(3000));
    EXPECT_EQ(Net_ParkedSessionCount(), 0u);
}

TEST(BtTransport, TwoDevicesConnectByThemselvesAndExchangeFrames)
{
    Air a;
    CUdpConnectionByBt one, two;
    one.init();
    two.init();
    ASSERT_TRUE(WaitFor([&] { return one.GetPeerCount() == 1 && two.GetPeerCount() == 1; }));
    EXPECT_EQ(one.GetDeviceState(), CNetworkConnection::DEVICE_STATE_AVAILABLE);
    EXPECT_EQ(CUdpConnectionByBt::GetProgramDeviceState(), 1);
    MyIPAddress toTwo;
    toTwo.setBtPeerId(static_cast<int>(Net_GetOwnPeerId(two.GetControllerIndex())));

    // A small frame and one three datagrams long arrive whole, the sender's peer id as their source.
    for (int ints : {3, 900})
    {
        ContentDataPacket p = Packet(ints);
        ASSERT_TRUE(one.SendPacketTo(toTwo, &p));
        CDataPacketBase* got = nullptr;
        ASSERT_TRUE(WaitFor([&] { return two.ReceivePacket(got); }));
        EXPECT_EQ(got->getMessageLen(), ints * 4);
        EXPECT_EQ(got->getPeerId(), static_cast<int>(Net_GetOwnPeerId(one.GetControllerIndex())));
        delete got;
    }
    MyIPAddress nobody;
    nobody.setBtPeerId(4242);
    ContentDataPacket p = Packet(1);
    EXPECT_FALSE(one.SendPacketTo(nobody, &p));
    EXPECT_TRUE(one.Broadcast(&p));
}

TEST(BtTransport, DataThatDoesNotFitIsDroppedWhole)
{
    Air a;
    CUdpConnectionByBt t;
    const int peer = 77;
    t.ConnectionStateChanged(BT_STATE_CONNECTED, &peer, sizeof(peer));
    // A whole frame held back by a partial one, then datagrams that would overfill the buffer.
    ContentDataPacket p = Packet(250);
    char frame[MyDefaultDataPacket::kMaxFrame];
    int n = 0;
    p.Packet2String(frame, n);
    const std::vector<unsigned char> junk(1500, 0xFF);
    int filled = 0;
    while (filled + n <= CUdpConnectionByBt::kPeerBuffer)
    {
        t.OnDataReceived(peer, reinterpret_cast<unsigned char*>(frame), n);
        filled += n;
    }
    t.OnDataReceived(peer, reinterpret_cast<unsigned char*>(frame), n); // no room: refused whole
    int frames = 0;
    CDataPacketBase* got = nullptr;
    while (t.ReceivePacket(got))
    {
        EXPECT_EQ(got->getMessageLen(), 1000);
        delete got;
        ++frames;
    }
    EXPECT_EQ(frames, filled / n);
    // Bytes that can never start a frame empty the buffer; data from a peer not connected is dropped.
    t.OnDataReceived(peer, junk.data() + 2, 10);
    t.OnDataReceived(99, reinterpret_cast<unsigned char*>(frame), n);
    EXPECT_FALSE(t.ReceivePacket(got));
    t.OnDataReceived(peer, reinterpret_cast<unsigned char*>(frame), n);
    ASSERT_TRUE(t.ReceivePacket(got));
    delete got;
}

TEST(BtTransport, ARadioOffMakesTheDeviceUnavailableUnlessAPeerWasEverConnected)
{
    Air a;
    a.air->setRadioOff(true);
    {
        CUdpConnectionByBt t;
        t.init();
        ASSERT_TRUE(
            WaitFor([&] { return t.GetDeviceState() == CNetworkConnection::DEVICE_STATE_UNAVAILABLE; }));
        EXPECT_EQ(CUdpConnectionByBt::GetProgramDeviceState(), 2);
        EXPECT_EQ(t.GetLastState(), BT_STATE_FAILED);
        // A failure known before the callback is set reaches a new callback at once.
        auto c = Net_GetController(t.GetControllerIndex());
        ASSERT_TRUE(c);
        CUdpConnectionByBt late;
        c->setCallback(&late);
        EXPECT_EQ(late.GetDeviceState(), CNetworkConnection::DEVICE_STATE_UNAVAILABLE);
        c->setCallback(&t);
    }
    a.air->setRadioOff(false);
    CUdpConnectionByBt t;
    const int peer = 5;
    t.ConnectionStateChanged(BT_STATE_CONNECTED, &peer, sizeof(peer));
    t.ConnectionStateChanged(BT_STATE_FAILED, nullptr, 0);
    EXPECT_EQ(t.GetDeviceState(), CNetworkConnection::DEVICE_STATE_AVAILABLE);
    t.ConnectionStateChanged(BT_STATE_DISCONNECTED, &peer, sizeof(peer));
    EXPECT_EQ(t.GetDeviceState(), CNetworkConnection::DEVICE_STATE_UNKNOWN);
}

TEST(BtTransport, AnIdleControllerIsRecycledAndMadeAgain)
{
    Air a;
    CUdpConnectionByBt t;
    t.init();
    ASSERT_GT(t.GetControllerIndex(), 0);
    for (int i = 0; i < CUdpConnectionByBt::kRecycleAfter; ++i)
        t.Update();
    EXPECT_GT(t.GetControllerIndex(), 0);
    t.Update();
    EXPECT_EQ(t.GetControllerIndex(), -1);
    for (int i = 0; i < CUdpConnectionByBt::kRecreateAfter; ++i)
        t.Update();
    EXPECT_EQ(t.GetControllerIndex(), -1);
    t.Update();
    EXPECT_GT(t.GetControllerIndex(), 0);
}

TEST(BtTransport, DevicesAreLeftAloneWhileThePlayerIsNotInARoom)
{
    Air a;
    WelcomeHost host;
    host.welcome = false;
    SetNetworkHost(&host);
    {
        CUdpConnectionByBt one, two;
        one.init();
        two.init();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        a.air->drain();
        EXPECT_EQ(one.GetPeerCount(), 0u);
        EXPECT_EQ(two.GetPeerCount(), 0u);
        // Once the player looks for a room, the devices seen meanwhile are connected to.
        host.welcome = true;
        two.Update();
        one.Update();
        EXPECT_TRUE(WaitFor([&] { return one.GetPeerCount() == 1 && two.GetPeerCount() == 1; }));
    }
    SetNetworkHost(nullptr);
}
