// The zone readouts of the test screen as the display shows them: under
// each readout of the row its zone's name and, below it, the gauge and
// channel it is read on, each inside the readout's own place in the row (its
// width and half the gap to each neighbour), at each size the main window
// lays the screen out at: maximised as the program opens, the shape of a
// wide display, and a window the technician made smaller. Judged by the
// display's pixels; a picture of each size is kept in the test's folder.
//
// An on-screen suite (see StackingWalkthroughs.cpp): it runs only in the
// CTest test walkthrough_onscreen.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/OnScreen.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::ScreenArea;
using walkthrough::SimulatedGauge;

namespace {

// The main window as the technician has it.
struct WindowShape {
    const char* name;
    int widthPercent;   // of the display's width; 0: maximised, as it opens
    int heightPercent;  // of the width for the wide shape, of the display's height otherwise
    bool ofWidth;
};

void PrintTo(const WindowShape& shape, std::ostream* out)
{
    *out << shape.name;
}

// Text ink: a pixel much darker than the dialog's face.
bool IsInk(std::uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return (r * 30 + g * 59 + b * 11) / 100 < 110;
}

class ZoneLabelsOnScreen : public walkthrough::OnScreenTest, public ::testing::WithParamInterface<WindowShape> {};

}  // namespace

TEST_P(ZoneLabelsOnScreen, EachZoneNameAndChannelStandsInItsReadoutsOwnPlace)
{
    const WindowShape& shape = GetParam();
    const std::string auxPort = std::to_string(SimulatedGauge::kSimulatorPorts[1]);
    Start(std::make_unique<SimulatedGauge>(
        std::vector<std::string>{"serial 4711",
                                 walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN,
                                                        walkthrough::kNoisePa, "D"),
                                 "aux " + auxPort + " start"}));
    walkthrough::NewTestChoices choices = Cgsb({3, 4});
    // A short name and one longer than its readout is wide.
    choices.zoneNames = {L"Kitchen", L"Basement and laundry room"};
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(false, SimulatedGauge::kProgramPorts[0], {SimulatedGauge::kProgramPorts[1]});
    if (shape.widthPercent > 0) {
        const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
        const int width = cx * shape.widthPercent / 100;
        m_main.Move(0, 0);
        m_main.Resize(width, shape.ofWidth ? width * shape.heightPercent / 100 : cy * shape.heightPercent / 100);
    }
    const Window screen = m_technician.OpenTestScreen();
    m_technician.WaitLive(screen);
    const Window readouts[2] = {screen.Child(IDC_TG_ZONE_READOUT_FIRST), screen.Child(IDC_TG_ZONE_READOUT_FIRST + 1)};
    drive::WaitUntil(
        [&] {
            return readouts[0].IsVisible() && readouts[1].IsVisible() && !readouts[0].Text().empty() &&
                   !readouts[1].Text().empty() && screen.Child(IDC_TG_STATUS).Text() == L"Idle - Monitoring";
        },
        L"both zone readouts live", drive::Ms(20000), [&] { return screen.Listing(); });
    // The readouts' places in the row: each one's width and half the gap to
    // its neighbours (the third readout, hidden, still stands in the row).
    RECT rc[3];
    for (int z = 0; z < 3; ++z)
        rc[z] = screen.Child(IDC_TG_ZONE_READOUT_FIRST + z).Rect();
    const int gap = rc[1].left - rc[0].right;
    ASSERT_GE(gap, 0);
    const int boundaries[3] = {rc[0].left - gap / 2 - 1, rc[0].right + gap / 2, rc[1].right + gap / 2};
    const int height = rc[0].bottom - rc[0].top;
    const RECT area{boundaries[0] - 2, rc[0].bottom, boundaries[2] + 2, rc[0].bottom + 4 * height};

    // What the display shows under the readouts: the labels' band, from the
    // readouts down to the graph, whose frame is the first row darkened
    // across both places; and in each place the runs of rows with ink.
    ScreenArea shown;
    int bandBottom = 0;
    std::vector<int> lines(2, 0);
    auto look = [&] {
        shown = walkthrough::CaptureScreen(area);
        bandBottom = shown.rect.bottom;
        for (int y = shown.rect.top; y < shown.rect.bottom && bandBottom == shown.rect.bottom; ++y) {
            int ink = 0;
            for (int x = boundaries[0]; x <= boundaries[2]; ++x)
                ink += shown.Contains(x, y) && IsInk(shown.At(x, y)) ? 1 : 0;
            if (ink > (boundaries[2] - boundaries[0]) * 3 / 4)
                bandBottom = y;
        }
        for (int z = 0; z < 2; ++z) {
            lines[z] = 0;
            bool previous = false;
            for (int y = shown.rect.top + 1; y < bandBottom; ++y) {
                bool ink = false;
                for (int x = boundaries[z] + 1; x < boundaries[z + 1] && !ink; ++x)
                    ink = shown.Contains(x, y) && IsInk(shown.At(x, y));
                lines[z] += ink && !previous ? 1 : 0;
                previous = ink;
            }
        }
        return lines[0] >= 2 && lines[1] >= 2;
    };
    // In each place two lines of text, one above the other: the zone's name
    // and its channel caption (drawn with the next repaint of the status
    // line).
    bool bothLines = look();
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !bothLines && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bothLines = look();
    }
    const RECT main = m_main.Rect();
    walkthrough::SaveScreen(m_folder, std::wstring(L"zone labels ") + drive::Wide(shape.name) + L" " +
                                          std::to_wstring(main.right - main.left) + L"x" +
                                          std::to_wstring(main.bottom - main.top));
    EXPECT_TRUE(bothLines) << "lines of text under zone 3: " << lines[0] << ", under zone 4: " << lines[1];
    ASSERT_GT(bandBottom - shown.rect.top, height) << "no room under the readouts";
    // No label crosses out of its place: nothing is drawn on the boundaries.
    for (int b = 0; b < 3; ++b) {
        for (int y = shown.rect.top + 1; y < bandBottom; ++y) {
            if (shown.Contains(boundaries[b], y) && IsInk(shown.At(boundaries[b], y))) {
                ADD_FAILURE() << "a label crosses x=" << boundaries[b] << " at y=" << y;
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachSize, ZoneLabelsOnScreen,
                         ::testing::Values(WindowShape{"Maximised", 0, 0, false},
                                           WindowShape{"Wide", 100, 56, true},
                                           WindowShape{"Smaller", 70, 70, false}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) { return std::string(info.param.name); });
