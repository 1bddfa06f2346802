#pragma once
// The game's languages, in the order of their text tables; 5 to 7 draw with glyph fonts.
enum GameLanguage : int
{
    LANGUAGE_NONE = -1,
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_FRENCH = 1,
    LANGUAGE_SPANISH = 2,
    LANGUAGE_GERMAN = 3,
    LANGUAGE_ITALIAN = 4,
    LANGUAGE_JAPANESE = 5,
    LANGUAGE_CHINESE = 6,
    LANGUAGE_KOREAN = 7,
    LANGUAGE_COUNT = 8
};
