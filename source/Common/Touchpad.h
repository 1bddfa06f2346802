#pragma once
#include "GameDefine.h"

// The touch pad as the game polls it each update: two touch slots, each pressed in this frame (clicked),
// down (touched) or released in this frame (up), with its position in screen points. The shell supplies
// the implementation.
class CTouchpad
{
public:
    virtual ~CTouchpad() {}
    virtual bool IsTouched(int slot) = 0;
    virtual bool IsClicked(int slot) = 0;
    virtual bool IsUp(int slot) = 0;
    virtual SquerePos GetPosition(int slot) = 0;
};
