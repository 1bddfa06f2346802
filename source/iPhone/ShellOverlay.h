#pragma once
// The platform's views that lie over the game's picture, drawn with the game's own 2D kit: the text fields,
// the activity indicator and the alert on top (dimming the screen, its buttons placed where the platform
// looks for touches). Called inside a 2D pass, after everything else of the frame.
void DrawShellOverlays();
