#pragma once
// The music box over the 2D kit's recording driver: a registry with a touch pad driven by scripted
// fingers, an "in_game_res" sheet whose animations 0-15 are 40 x 30 boxes, the song list's labels, and a
// music host with a real device player over a fake library.
#include "../../Common/KitFixture.h"
#include "Common/Touchpad.h"
#include "Media/MenuUiViewMusicBox.h"
#include "Media/SongListView.h"
#include "MediaFixtures.h"

namespace media_test
{
inline std::vector<unsigned char> testSheet()
{
    kit_test::SheetWriter w;
    w.modules = {{0, 0, 40, 30}, {0, 0, 20, 10}};
    w.frames = {{0, 0, 40, 30, {{0, 0, 0, 0}}}, {0, 0, 20, 10, {{1, 0, 0, 0}}}};
    for (int a = 0; a < 16; ++a)
        w.anims.push_back({{0, 1, 0, 0, 0}});
    // Animation 16: two frames of one time unit each.
    w.anims.push_back({{0, 1, 0, 0, 0}, {1, 1, 0, 0, 0}});
    // Animation 17: a frame without time.
    w.anims.push_back({{1, 0, 0, 0, 0}});
    return w.bytes();
}

class MusicBoxFixture : public kit_test::KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        writeFile("in_game_res.bsprite", testSheet());
        pad = new CTouchpad();
        root->m_pTouchpad = pad;
        fakeLibrary();
        platform::MusicPlayer::systemPlayer()->stop();
        platform::MusicPlayer::systemPlayer()->setQueue({});
        cMediaPlayer::Initialize();
        player = new cMediaPlayer(2, 3);
        host.player = player;
        g_songListView = new CSongListView(7, 160, 307, 260, 215, 45, 16, 16);
        CMusicBox::m_bFirstPlay = true;
    }
    void TearDown() override
    {
        delete box;
        host.box = nullptr;
        delete g_songListView;
        g_songListView = nullptr;
        delete player;
        root->m_pTouchpad = nullptr;
        delete pad;
        MP_Initialize();
        KitFixture::TearDown();
    }
    CMusicBox& makeBox()
    {
        box = new CMusicBox();
        box->hide();
        host.box = box;
        return *box;
    }
    // One frame of the touch pad and the box.
    void frame(int ms = 33)
    {
        pad->Update();
        if (box) box->update(ms);
    }
    void down(int x, int y) { pad->TouchBegin(TouchParam{&finger, true, x, y}); }
    void move(int x, int y) { pad->TouchUpdate(TouchParam{&finger, true, x, y}); }
    void up(int x, int y) { pad->TouchEnd(TouchParam{&finger, false, x, y}); }
    // A tap: down in one frame, up in the next, then an idle frame.
    void tap(int x, int y)
    {
        down(x, y);
        frame();
        up(x, y);
        frame();
        frame();
    }
    void showBar()
    {
        down(300, 460);
        frame();
        up(300, 460);
        for (int i = 0; i < 13; ++i)
            frame();
        ASSERT_TRUE(box->IsBarShown());
        ASSERT_FALSE(box->IsBarMoving());
    }
    std::wstring playing()
    {
        wchar_t name[MP_TEXT_MAX + 1] = {};
        player->GetCurrentPlayingName(name);
        return name;
    }

    int finger = 0;
    CTouchpad* pad = nullptr;
    FakeMusicHost host;
    cMediaPlayer* player = nullptr;
    CMusicBox* box = nullptr;
};
} // namespace media_test
