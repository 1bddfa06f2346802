#pragma once
// The sound code's console messages go to the engine's log printer, as warnings.
void SoundLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
