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
#include <set>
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

// The area as the display shows it once two copies a moment apart agree
// (at most about 2 s: a window still painting or moving).
ScreenArea StillPicture(const RECT& rect);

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

// What the test screen shows that a person's action behind a prompt could
// change: its status line, the run's buttons, the ring, the fan's readout.
// (A control the screen does not show reads as empty: the manual method's
// screen hides the run's.)
struct TestScreenState {
    std::wstring status, start, sample, pause, cruise, ring;
    bool fanValueShown = false;
};
TestScreenState ReadTestScreen(const drive::Window& screen);
// What differs, one entry each: "status 'a' > 'b'", "fan value shown", ...
void TestScreenChanges(const TestScreenState& was, const TestScreenState& now, std::vector<std::wstring>& changes);

// A prompt as a table names it: its title ("Message" for the program's
// message boxes), and for a message its text on one line.
std::wstring PromptName(const drive::Window& prompt);
// A window's text on one line: line breaks as blanks, runs of blanks as one.
std::wstring OneLine(std::wstring text);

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

    // The program's dialogs and its main window, topmost first (not the
    // tooltips a pointer over a button brings); their handles.
    std::vector<drive::Window> ProgramDialogs() const;
    std::set<HWND> ProgramDialogHandles() const;

    // The program's window the display shows at a point, by name ("the
    // screen" for screen, "the main window", else its title), or the X
    // window there.
    std::wstring ShownAt(POINT at, const drive::Window& screen = {}) const;

    // What an action of a person behind a prompt did, besides nothing: the
    // prompt gone, disabled, or another window over its centre (in the
    // program's stacking, on the display or both), a window of the program
    // opened since before, the test screen (when given) changed from was or
    // gone, a fan command (when a gauge is plugged in; the log is read, so
    // the next call starts afresh). Empty when it did nothing.
    std::vector<std::wstring> EffectsBehind(const drive::Window& prompt, const std::set<HWND>& before,
                                            const drive::Window& screen = {}, const TestScreenState& was = {});

    // What a person sees of the prompt now, against its picture before
    // (StillPicture of its client area, wherever the prompt stands now): the
    // display shows the prompt at its centre and near each corner, and the
    // same picture (a field's caret or a button's focus aside). Empty when
    // it is shown whole.
    std::wstring LookAt(const drive::Window& prompt, const ScreenArea& before, const drive::Window& screen = {});

    // A prompt that another window came over brought back in front as a
    // person does (its window activated on the display), so that it can be
    // answered; nothing when it is in front or gone.
    void BringBack(const drive::Window& prompt) const;

    // The main window's File menu opened by a real click on the menu bar;
    // returns the menu once it is open.
    drive::Window ClickFileMenu();
    // Esc until the menu has closed and the menu bar is left.
    void CloseMenu();

    ScreenArea m_emptyClient;
};

}  // namespace walkthrough
