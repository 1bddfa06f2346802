/*
 * Queues messages and draws them with the registry's sprites and first font. AddMessage builds a
 * zeroed record, plays the type's sound, copies a name for types 6-9, and for the callouts (types
 * 0-3) centres and clamps the position and writes it into the title sprite. Update counts each
 * message's delay and then its duration down, erases finished ones and reports whether an
 * achievement or notice is showing. Render draws each showing message by its type. Every registry
 * lookup may give null, and the step that needs it is then skipped.
 */
#include "MessageCenter.h"
#include "AnimObject2D.h"
#include "CFont.h"
#include "Root.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "UString.h"
#include "ostrel/os/Printer.h"
#include <cstring>

namespace
{
// Root sprite slots the messages paint with.
const int kTitleSprite = 25;
const int kInGameSprite = 24;
const int kAchievementSprite = 27;
const int kMenuSprite = 22;

// Sound effect of each type when it is added, -1 for none.
const int kSound[CMessageCenter::TYPE_COUNT] = {2, 11, 24, 12, 1, -1, -1, -1, -1, -1};

const ostrel::video::SColor kWhite(0xFFFFFFFFu);

// Units of a formatted notice; a format text longer than this leaves room for no name and is drawn as it is.
const int kNoticeSize = 1024;

// Each helper gives null when there is no registry.
AnimObject2D* sprite(int slot)
{
    Root* root = Root::Get();
    return root ? root->GetSprite(slot) : nullptr;
}

CFont* font0()
{
    Root* root = Root::Get();
    return root ? root->m_pFonts[0] : nullptr;
}

unsigned short* text(int id)
{
    Root* root = Root::Get();
    return root ? root->GetString(id) : nullptr;
}

// Lays the text out within the width with font 0 and draws it through the registry's paint object;
// nothing is drawn without the font or the text.
void drawPage(const unsigned short* page, int width, int x, int y, int anchor)
{
    CFont* font = font0();
    Root* root = Root::Get();
    if (!font || !page) return;
    font->InitPage(page, width);
    font->DrawPage(root->m_pGraphics, page, x, y, anchor, 0, -1);
}
} // namespace

const int CMessageCenter::MEDAL_TYPE[CMessageCenter::ACHIEVEMENT_COUNT] = {
    1, 2, 2, 1, 0, 1, 1, 2, 1, 0, 2, 2, 2, 2, 2, 1, 1, 0,
    2, 1, 0, 1, 0, 0, 1, 0, 1, 1, 2, 1, 2, 1, 1, 1, 0, 0};

void CMessageCenter::AddMessage(int type, int value, int delay, int duration, int x, int y, void* data)
{
    Message m;
    // Zeroing leaves a terminator after a short name and clears the fields not set below.
    std::memset(&m, 0, sizeof m);
    m.type = type;
    m.value = value;
    m.delay = delay;
    m.duration = duration;
    // In this table only types 0-4 have a sound.
    if (type >= 0 && type < TYPE_COUNT && kSound[type] >= 0)
    {
        Root* root = Root::Get();
        if (root && root->m_pApp && root->m_pApp->m_pSoundManager)
            root->m_pApp->m_pSoundManager->PlaySoundEffect(kSound[type], 1.0f, false);
    }
    if (type >= 6 && type <= 9 && data)
    {
        // A zero-terminated UTF-16 name: copied up to its terminator, never past the payload.
        const unsigned short* name = static_cast<const unsigned short*>(data);
        // At most 63 units are copied, low byte first, so payload bytes 126 and 127 stay zero as
        // the terminator.
        const int units = PAYLOAD_SIZE / 2 - 1;
        for (int i = 0; i < units && name[i]; ++i)
        {
            m.payload[2 * i] = static_cast<unsigned char>(name[i]);
            m.payload[2 * i + 1] = static_cast<unsigned char>(name[i] >> 8);
        }
    }
    if (type >= 0 && type <= 3)
    {
        AnimObject2D* callout = sprite(kTitleSprite);
        int w = 0;
        if (callout)
        {
            callout->SetAnimation(type, 1);
            w = callout->GetFrameWidth(6 * type);
        }
        // x arrives as the callout's centre: w 100 and x 160 give 110; x is then held in [10, 310
        // - w] and y in [20, 300].
        x -= w / 2;
        if (x < 10) x = 10;
        if (x > 310 - w) x = 310 - w;
        if (y < 20) y = 20;
        if (y > 300) y = 300;
        // The position is stored only when the type indexes an existing animation.
        if (callout && type < callout->GetNumAnimations())
        {
            callout->m_pPosX[type] = x;
            callout->m_pPosY[type] = y;
        }
    }
    m.x = x;
    m.y = y;
    m_messages.push_back(m);
}

int CMessageCenter::Update(unsigned int dt)
{
    int holding = 0;
    // A dt above the int range is capped so the countdown step stays a positive int.
    const int step = dt > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(dt);
    for (size_t i = 0; i < m_messages.size();)
    {
        Message& m = m_messages[i];
        // The check runs before the countdown, so it sees the state left by the previous update.
        if (IsShowing(m))
        {
            if (m.type == 4)
            {
                if (AnimObject2D* medal = sprite(kAchievementSprite)) medal->Update(static_cast<float>(dt));
                holding = 1;
            }
            else if (m.type == 5)
                holding = 1;
        }
        if (m.delay >= 0)
        {
            m.delay -= step;
            // The overshoot past the delay comes off the duration: delay 10 and step 30 leave
            // delay -20 and duration 1500 becomes 1480.
            if (m.delay < 0) m.duration += m.delay;
            ++i;
        }
        else if (m.duration > 0)
        {
            m.duration -= step;
            ++i;
        }
        else
            m_messages.erase(m_messages.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return holding;
}

void CMessageCenter::Render()
{
    for (Message& m : m_messages)
    {
        if (!IsShowing(m) || m.type < 0 || m.type >= TYPE_COUNT) continue;
        if (m.type <= 3)
        {
            AnimObject2D* callout = sprite(kTitleSprite);
            if (!callout) continue;
            callout->SetAnimation(m.type, 1);
            // The animation time is the time shown so far: 1000 left of 1500 plays it at 500.
            callout->Update(static_cast<float>(CALLOUT_DURATION - m.duration), m.type);
            callout->Draw(m.type);
        }
        else if (m.type == 4)
        {
            if (AnimObject2D* res = sprite(kInGameSprite)) res->PaintFrame(0, 17, 16, 0, kWhite);
            // A value outside the achievement table draws only the backdrop.
            if (m.value < 0 || m.value >= ACHIEVEMENT_COUNT) continue;
            if (AnimObject2D* medal = sprite(kAchievementSprite))
            {
                const int anim = MEDAL_TYPE[m.value];
                if (anim < medal->GetNumAnimations())
                {
                    medal->m_pPosX[anim] = 100;
                    medal->m_pPosY[anim] = 100;
                }
                medal->Draw(anim);
            }
            // The banner text id is 142 plus the achievement, so achievement 3 shows text 145.
            drawPage(text(142 + m.value), 270, 160, 230, 1);
        }
        else if (m.type == 5)
        {
            if (AnimObject2D* res = sprite(kInGameSprite)) res->PaintFrame(0, 17, 16, 0, kWhite);
            // For type 5 the value is the text id itself.
            drawPage(text(m.value), 260, 160, 180, 3);
        }
        else
        {
            Root* root = Root::Get();
            const bool inMenu = root && root->m_pApp && root->m_pApp->IsMenuState();
            // In a menu the panel is frame 30 of slot 22, otherwise frame 12 of slot 24.
            AnimObject2D* panel = sprite(inMenu ? kMenuSprite : kInGameSprite);
            if (panel && panel->IsLoaded()) panel->PaintFrame(inMenu ? 30 : 12, 20, 100, 3, kWhite);
            unsigned short name[PAYLOAD_SIZE / 2];
            // The name is rebuilt from low-byte-first pairs, and the last unit is forced to zero.
            for (int i = 0; i < PAYLOAD_SIZE / 2; ++i)
                name[i] = static_cast<unsigned short>(m.payload[2 * i] | (m.payload[2 * i + 1] << 8));
            name[PAYLOAD_SIZE / 2 - 1] = 0;
            // Indexed by type - 6: type 6 uses text 420, type 8 text 234, type 9 text 291.
            static const int kFormat[4] = {420, 0, 234, 291};
            unsigned short format[8];
            const unsigned short* pattern =
                m.type == 7 ? _ascii(format, "%s %s", 8) : text(kFormat[m.type - 6]);
            unsigned short out[kNoticeSize];
            if (!pattern) continue;
            // The pattern's conversions were checked against these arguments when the table was loaded; what
            // is left is room for the result.
            const int needed = _strlen(pattern) + _strlen(name) + (m.type == 7 ? _strlen(text(356)) : 0) + 16;
            // The 16 extra units leave room: a 20-unit pattern and a 10-unit name need 46 of 1024.
            if (needed < kNoticeSize)
            {
                if (m.type == 7)
                    _sprintf(out, pattern, name, text(356));
                else
                    _sprintf(out, pattern, name);
            }
            else
            {
                ostrel::os::Printer::log("Notice text too long to format; shown without the name",
                                         ostrel::ELL_WARNING);
                // The output then holds the name alone.
                _strcpy(out, name);
            }
            // Type 6 is drawn at y 165, the others at 150.
            drawPage(out, 200, 160, m.type == 6 ? 165 : 150, 3);
        }
    }
}
