#pragma once
// What every overlay screen asks of the host: the screen stack, ending the overlay and the shared fonts,
// sprite sheets and graphics.
#include "System/OrvanePlatform.h"

namespace orvane
{
class COrvaneGraphics;
class COrvaneImage;
class COrvaneFont;
class COrvaneASprite;
} // namespace orvane

class OrvaneState;

class OrvaneStateHandler
{
public:
    virtual ~OrvaneStateHandler() = default;
    virtual bool PushOrvaneState(OrvaneState* state) = 0;
    virtual bool PopOrvaneState(bool resume) = 0;
    virtual OrvaneState* GetCurState() = 0;
    virtual void TerminateGame() = 0;
    virtual void ClearScreen() = 0;
    virtual orvane::COrvaneFont* GetFont(int index) = 0;
    virtual orvane::COrvaneGraphics* GetGraphics() = 0;
    virtual orvane::COrvaneASprite* GetASprite(int index) = 0;
    virtual void DrawButton(orvane::_TouchRect rect) = 0;
    virtual void DrawImage(orvane::COrvaneImage* image, int x, int y, int anchor) = 0;
};
