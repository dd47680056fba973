// The width a text is cut to when it must fit a room, on paper and on
// screen alike.
#pragma once

// A sixteenth of the room stays free: Wine's PostScript printer places the
// glyphs at the font's own advances, and a long line came out 2.3 % wider
// than the extent its DC gave, all of it to the right, so that a centred
// line needs twice that.
constexpr int GetFittingWidth(int nRoom)
{
    return nRoom - nRoom / 16;
}
