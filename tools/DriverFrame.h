// The window manager's frame of the program's windows, as a person meets it
// on a Linux desktop (Wine's X11 driver with a window manager on the
// display: scripts/run, the on-screen walkthroughs). The frame and its
// buttons are the window manager's, not Wine's: they are asked for and
// clicked on the X display itself, through xprop, xwininfo and xdotool run
// on the Linux side of Wine. Under Wine's null graphics driver (the other
// walkthroughs) there is no frame, and each call fails.
#pragma once

#include <string>
#include <vector>

#include "tools/Driver.h"

namespace drive {

// What the window manager says the window's frame offers
// (_NET_WM_ALLOWED_ACTIONS), in small letters without the prefix: "close",
// "minimize", "maximize_horz", "move", "resize", ...
std::vector<std::wstring> FrameOffers(const Window& window);
bool FrameOffers(const Window& window, const std::wstring& action);

// A click of the mouse on a button of the frame's title bar, through the X
// display, as a person's hand gives it: "close" (the rightmost button),
// "minimize" (the first of the buttons on the right) or "maximize" (the
// middle one of three: it toggles between maximised and the window's own
// size). Fails when the frame shows no such button. Returns where it
// clicked ("clicked at X,Y").
std::wstring ClickFrameButton(const Window& window, const std::wstring& button);

// A drag of the mouse on the X display by a part of the window's frame, as
// a person's hand makes it: the pointer on the part, the left button
// pressed, the pointer moved by dx, dy in small steps, the button released.
// The title bar moves the window; the bottom-right corner of the border
// sizes it. The window manager does it, whatever the program says of the
// window (a disabled window is moved too). Returns "dragged the title from
// X,Y to X,Y" (or "the corner"); fails when the frame shows nowhere at that
// part (another window over it).
enum class FramePart { kTitleBar, kBottomRightCorner };
std::wstring DragFrame(const Window& window, FramePart part, int dx, int dy);

// Keys pressed on the X display ("alt+F4", in xdotool's names) with the
// window activated first: the window manager sees them before the program,
// as it does a person's.
void PressOnDisplay(const Window& window, const std::wstring& keys);

// A real click of the mouse at a point of the screen, through the X
// display: the pointer moved there and its left button clicked, on
// whatever the display shows at that point (the window manager sees it
// first, as it does a person's: it may raise and focus the window there).
// Returns "clicked at X,Y on <X window under the pointer>".
std::wstring ClickOnDisplay(POINT at);

// Keys pressed on the X display (xdotool's names) without activating any
// window first: they go where the keyboard is, as a person's typing does.
void TypeOnDisplay(const std::wstring& keys);

// The X window (as "0x..." in small letters) that the window manager
// manages for a top-level window, and the managed window the display shows
// at a point of the screen (its frame included), or "none".
std::wstring DisplayWindowOf(const Window& window);
std::wstring DisplayWindowAt(POINT at);

// The window's caption as the window manager's title bar shows it. The
// frame, not the program, lays the caption out: in the window manager's
// title font, in the room its label leaves between the frame's icon and
// buttons, cut with an ellipsis where it is wider. The caption is measured
// as the window manager measures it (Pango on the display, the title font
// of its configuration), the room read off the frame's label window.
struct FrameTitle {
    std::wstring caption;  // as the program gave it to the frame
    std::wstring font;     // the title font: family, weight, slant, points
    int frameWidth = 0;    // the whole frame's width (pixels)
    int room = 0;          // the width the label draws text in
    int textWidth = 0;     // the caption's width in the title font
    bool cut = false;      // shown shortened, with an ellipsis
};

// picture (a Windows path), when given, receives a PNG of the title bar if
// the caption is cut.
FrameTitle TitleInFrame(const Window& window, const std::wstring& picture = L"");

}  // namespace drive

