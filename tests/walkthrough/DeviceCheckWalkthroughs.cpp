// The test screen's checks of the gauge outside a run, against the gauge
// simulator: a Start refused because the gauge stopped answering, and the
// zeroing of the gauge after its set-up changed (Options > Device Connection,
// the zonal settings of the Test Settings page), judged by the simulator's
// count of the zero commands it was sent.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Walkthrough.h"

namespace {

using drive::Match;
using drive::Window;
using walkthrough::SimulatedGauge;

// How many times faster than real time the program's clock runs here (its
// waits and stopwatches), as CTest asks of the program.
int ClockRate()
{
    const char* rate = std::getenv("VUDADAR_CLOCK_RATE");
    const int n = rate != nullptr ? std::atoi(rate) : 1;
    return n >= 2 && n <= 20 ? n : 1;
}

class DeviceCheck : public walkthrough::DeviceTest {
protected:
    // The finished CGSB test of the fixture, the simulated building on the
    // gauge chosen by its port, and the live test screen.
    Window LiveScreenOfFinishedTest()
    {
        StartProgram(std::make_unique<SimulatedGauge>(std::vector<std::string>{
            walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa, "D")}));
        walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/maple-house.bld", m_folder);
        m_technician.ConnectGauge(false, m_gauge->ProgramPort());
        m_program.Menu({L"Goto", L"Test Graph"});
        return WaitScreen();
    }

    Window WaitScreen()
    {
        const Window screen = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
        m_technician.WaitLive(screen);
        return screen;
    }

    // The zero commands the gauge has taken ("zeros=" of its stats).
    long Zeros()
    {
        const std::string stats = m_gauge->Require("stats");
        const size_t at = stats.find("zeros=");
        if (at == std::string::npos)
            throw drive::Failure(L"no zero count in the simulator's stats: " + drive::Wide(stats));
        return std::stol(stats.substr(at + 6));
    }

    // Waits for the next zero command after a set-up change; returns how long
    // it took. The screen's own re-zero stopwatch runs 60 s of the program's
    // clock: a zero well before that was asked for by the change.
    std::chrono::milliseconds NextZero(long before, const wchar_t* after)
    {
        const auto from = std::chrono::steady_clock::now();
        const auto stopwatch = std::chrono::milliseconds(60000 / ClockRate());
        drive::WaitUntil([&] { return Zeros() > before; }, std::wstring(L"a zero command after ") + after,
                         drive::Ms(2 * stopwatch.count()));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from);
        std::printf("[ figures  ] the gauge was zeroed %lld ms after %s (the re-zero stopwatch: %lld ms)\n",
                    static_cast<long long>(took.count()), drive::Utf8(after).c_str(),
                    static_cast<long long>(stopwatch.count()));
        EXPECT_LT(took.count(), stopwatch.count() / 2)
            << "the gauge was zeroed only by the stopwatch after " << drive::Utf8(after);
        return took;
    }
};

}  // namespace

// The gauge goes deaf on the live screen and the technician presses Start
// Test at once: the start is refused with a message that says the gauge is
// not connected, as the status line says then, and nothing speaks of a test
// that was terminated.
TEST_F(DeviceCheck, AStartRefusedByTheDeviceCheckSaysWhy)
{
    const Window screen = LiveScreenOfFinishedTest();
    const Window status = screen.Child(IDC_TG_STATUS);
    const Window start = screen.Child(IDC_TG_START);
    std::vector<std::wstring> statusAtPrompt;
    m_technician.onPromptOpen = [&](const Window&) { statusAtPrompt.push_back(status.Text()); };
    m_gauge->FanLog();
    m_gauge->Require("fault silent any 0 0");
    start.Click();

    auto told = [&] {
        for (const std::wstring& text : m_technician.messages)
            if (text.find(L"IS NOT CONNECTED") != std::wstring::npos)
                return true;
        return false;
    };
    int quiet = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < deadline) {
        if (m_technician.AnswerPrompts()) {
            quiet = 0;
            continue;
        }
        // Settled: told, the screen back in hand, nothing asked for a second.
        if (told() && start.Text() == L"Start Test" && screen.IsEnabled()) {
            if (++quiet >= 10)
                break;
        } else {
            quiet = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::wstring shown;
    for (size_t i = 0; i < m_technician.messages.size(); ++i)
        shown += L"  \"" + m_technician.messages[i] + L"\" (status \"" +
                 (i < statusAtPrompt.size() ? statusAtPrompt[i] : L"?") + L"\")\n";
    SCOPED_TRACE("messages:\n" + drive::Utf8(shown));
    ASSERT_EQ(m_technician.messages.size(), 1u);
    EXPECT_EQ(m_technician.messages[0], L"Primary Device IS NOT CONNECTED");
    EXPECT_EQ(statusAtPrompt[0], L"Primary Device IS NOT CONNECTED");
    for (const std::wstring& text : m_technician.messages) {
        EXPECT_EQ(text.find(L"Communication lost"), std::wstring::npos);
        EXPECT_EQ(text.find(L"terminated"), std::wstring::npos);
    }
    EXPECT_EQ(start.Text(), L"Start Test");
    EXPECT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1");
    for (int speed : m_gauge->FanLog())
        EXPECT_LE(speed, walkthrough::kSerialFanOff) << "the fan was driven";

    // The gauge answers again: the screen takes it back into use.
    m_gauge->Require("clear");
    m_technician.WaitLive(screen);
}

// Options > Device Connection > OK, and a change of the zonal settings on
// the Test Settings page: the gauge is zeroed once it is in use again, not
// only when the screen's minute is up.
TEST_F(DeviceCheck, ASetUpChangeZeroesTheGaugeAtOnce)
{
    Window screen = LiveScreenOfFinishedTest();

    long before = Zeros();
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    NextZero(before, L"Device Connection > OK");
    screen = WaitScreen();

    m_program.Menu({L"Goto", L"Test Settings"});
    const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
    before = Zeros();
    settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).Click();
    // The finished test stays: the change is not made, but the gauges were
    // let go for it.
    m_program.WaitMessage(L"zonal pressure settings").Answer(L"No");
    EXPECT_FALSE(settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).IsChecked());
    settings.Click(IDC_SETTINGS_NEXT);
    settings.WaitGone();
    NextZero(before, L"the zonal settings' change");
    screen = WaitScreen();
    EXPECT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1");
}
