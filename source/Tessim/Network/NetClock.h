#pragma once
// The millisecond clock of multiplayer: the game clock, which wraps after 65,536 s.

// Now on the game clock.
unsigned NetNowMs();
// Milliseconds from then to now, across a wrap of the game clock.
unsigned ElapsedMs(unsigned now, unsigned then);
