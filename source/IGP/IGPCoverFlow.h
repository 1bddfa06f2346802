#pragma once
// The cover flow's motion: each frame the covers close a third of the way to their places, the row is dragged
// sideways in the lower half of the screen, a tap brings a cover to the middle and a single tap on the middle
// cover opens its game's page. A hidden sequence of corner taps switches the link-check mode.
#include "IGPServices.h"

#include <memory>

// The corner taps that switch the link-check mode: '1' bottom left, '2' bottom right.
constexpr char IGPTapCode[] = "22122212";

// Which tap-code corner a touch-down lies in: '1' bottom left, '2' bottom right, '3' anywhere else.
char IGPTapClass(float x, float y);

// The resting x of a cover d places from the selected one.
float IGPRestingX(int d);

std::unique_ptr<IGPCoverFlow> IGPMakeCoverFlow();
