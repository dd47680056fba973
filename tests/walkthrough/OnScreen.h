// What the display shows, for the walkthrough suites that judge it (their
// names end in "OnScreen": they run only in the CTest test
// walkthrough_onscreen, on an Xvfb display with a window manager and Wine's
// X11 driver, as scripts/run starts the program). The screen's pixels are
// the display's own: a window that Wine counts above another but that the
// display shows below it shows here as what covers it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/walkthrough/DeviceTest.h"
#include "tools/Driver.h"

namespace walkthrough {

// The pixels of a rectangle of the screen as the display shows it, 0xRRGGBB.
struct ScreenArea {
    RECT rect{};
    std::vector<std::uint32_t> pixels;

    bool Contains(int x, int y) const { return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom; }
    std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<size_t>(y - rect.top) * (rect.right - rect.left) + (x - rect.left)];
    }
};

// The part of rect that lies on the screen; throws drive::Failure when the
// display cannot be read.
ScreenArea CaptureScreen(RECT rect);
ScreenArea CaptureWholeScreen();

// How much of a region of one picture shows the same pixels as another
// picture of the same place: over the points of region that both pictures
// hold and no rectangle of covered holds.
struct Likeness {
    size_t compared = 0;
    size_t same = 0;
    double Fraction() const { return compared == 0 ? 0.0 : static_cast<double>(same) / compared; }
};
Likeness Compare(const ScreenArea& shown, const ScreenArea& other, const RECT& region,
                 const std::vector<RECT>& covered = {});

// Screenshots for a person to look at, in the test's folder; characters
// that cannot stand in a file name become '-'.
void SaveScreen(const std::wstring& folder, std::wstring name);

// Waits until the window has stayed in one place for a moment (at most 5
// s): a window placed again just after it opened would otherwise take a
// click meant for it where it stood before, on whatever lies there now.
void WaitPlaced(const drive::Window& window);

// A real click of the mouse (SendInput) at a point of the screen: the
// system gives it to the window under the pointer, as to a person's hand.
void RealClick(POINT at);

class OnScreenTest : public DeviceTest {
protected:
    // The program started (with the gauge given), and a picture of its main
    // window's empty client as the display shows it.
    void Start(std::unique_ptr<SimulatedGauge> gauge = nullptr);

    // After one action done to the page: the page on top of the program's
    // windows, and on the display its area is the page, not the main
    // window's empty client.
    void ExpectPageInFront(const drive::Window& page, const std::wstring& after);

    // The rectangles of the program's visible windows above page (Wine's
    // order), grown by the frame a window manager may draw beyond them.
    std::vector<RECT> WindowsAbove(const drive::Window& page) const;

    // The main window's File menu opened by a real click on the menu bar;
    // returns the menu once it is open.
    drive::Window ClickFileMenu();
    // Esc until the menu has closed and the menu bar is left.
    void CloseMenu();

    ScreenArea m_emptyClient;
};

}  // namespace walkthrough
