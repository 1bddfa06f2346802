#pragma once
// What the shell tells the rest of the program about the device: the offered features and the user's
// preferred language.

// Bluetooth play is offered (OS 3 or later on a model with Bluetooth).
bool IsBlueToothSupport();
// The music box for the device's own music is offered (OS 3 or later).
bool IsMusicBoxNeeded();
// Decides both from the platform's device; the GL view calls it when it is created.
void DecideDeviceCapabilities();
// The first preferred language code ("en", "zh-Hans", ...) into dst, a 32-byte buffer; a longer code is
// cut to 31 characters. Empty when the platform knows none.
void GetDeviceLanguage(char* dst);
