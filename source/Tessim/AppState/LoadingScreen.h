#pragma once
class AnimObject2D;
class CTessimApp;

// The loading screen of the start-up and multiplayer states: the loading animation, made on first use
// into `anim` (owned by the caller), and text 112 with 0-3 dots by the in-game loading step.
void DrawLoadingScreen(AnimObject2D*& anim, CTessimApp* app);
