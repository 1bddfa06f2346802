#pragma once

// The game's languages in the order of their text tables; the Japanese, Chinese and Korean ones draw
// with glyph fonts.
enum GameLanguage : int
{
    LANGUAGE_NONE = -1, // none chosen yet
    LANGUAGE_EN = 0,
    LANGUAGE_FR = 1,
    LANGUAGE_ES = 2,
    LANGUAGE_DE = 3,
    LANGUAGE_IT = 4,
    LANGUAGE_JP = 5,
    LANGUAGE_SC = 6,
    LANGUAGE_KO = 7,
    LANGUAGE_NUM = 8,
};
