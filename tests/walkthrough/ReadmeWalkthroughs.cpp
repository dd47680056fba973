// The README's test without an instrument, as a newcomer follows it: the
// program that scripts/run --simulated-gauge started (tests/walkthrough/
// readme-simulated-gauge starts it and then runs this suite against it),
// every choice left at the program's defaults (ISO 9972, the fan "Blower
// Door S (230V)", the Auto method), a building volume typed, Next to the
// test screen, Start Test and the prompts answered as the README says. The
// test completes; the air change readout shows the results page's n50; the
// results recover the simulated building the README names, and the saved
// file and the printed report hold them; the file opened again shows the
// same n50.
//
// The suites whose names end in "ReadmeRun" run only there (see
// WalkthroughMain.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

namespace {

using drive::Match;
using drive::Window;

// The simulated building of the README (the gauge simulator's defaults,
// tools/PlantModel.h, with the noise scripts/run gives it): Q = C·|p|^n in
// cfm, 0.2 Pa of noise on every reading.
constexpr double kReadmeC = 600.0;
constexpr double kReadmeN = 0.65;
constexpr double kReadmeNoisePa = 0.2;
// What the README has the technician type: the volume in ft³ and both
// temperatures in °F (20 °C: at the standard barometric pressure the
// flows need no density correction).
const std::wstring kVolume = L"30000";
const std::wstring kTemperature = L"68";

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

class SimulatedGaugeReadmeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = walkthrough::FreshFolder(L"readme-simulated-gauge");
        // The program scripts/run started, past its welcome panel.
        m_program.SetTimeout(drive::Ms(30000));
        m_program.AttachByName(L"Vudadar.exe");
        m_main = m_program.WaitMainWindow();
    }

    // What the README says to each prompt of the run: the temperatures and
    // OK on the environment page, OK to each message, the ring left at None
    // (the open fan) with "Proceed with Test". Anything else fails.
    bool AnswerPrompt()
    {
        for (const Window& w : m_program.Windows(Match::Class(L"#32770"))) {
            if (!w.IsEnabled() || Contains(w.Text(), L"Test Graph"))
                continue;
            const std::wstring title = w.Text();
            if (w.Find(Match::Id(IDC_ENV_INDOOR)) && w.Find(Match::Id(IDC_ENV_OUTDOOR))) {
                m_prompts.push_back(title);
                w.Child(IDC_ENV_INDOOR).Type(kTemperature);
                w.Child(IDC_ENV_OUTDOOR).Type(kTemperature);
                w.Click(IDOK);
                w.WaitGone();
            } else if (Contains(title, L"Designate Installed Flow Ring")) {
                m_prompts.push_back(title);
                EXPECT_TRUE(w.Child(IDC_RING_TYPE_NONE).IsChecked()) << "the open fan is not proposed";
                EXPECT_EQ(w.Child(IDOK).Text(), L"Proceed with Test");
                w.Click(IDOK);
                w.WaitGone();
            } else {
                drive::Message message;
                try {
                    message = m_program.WaitMessage();
                } catch (const drive::Failure&) {
                    throw drive::Failure(L"the README has no answer for\n" + w.Listing() + L"asked so far:\n" +
                                         Prompts());
                }
                m_prompts.push_back(message.text.substr(0, message.text.find(L'\n')));
                if (message.buttons.empty() || message.buttons.front() != L"OK" ||
                    Contains(message.text, L"WARNING"))
                    throw drive::Failure(L"the README has no answer for " + message.Describe() + L"\nasked so far:\n" +
                                         Prompts());
                message.Answer(L"OK");
            }
            return true;
        }
        return false;
    }

    std::wstring Prompts() const
    {
        std::wstring text;
        for (const std::wstring& prompt : m_prompts)
            text += L"  " + prompt + L"\n";
        return text;
    }

    drive::Program m_program;
    Window m_main;
    std::wstring m_folder;
    std::vector<std::wstring> m_prompts;
};

TEST_F(SimulatedGaugeReadmeRun, DefaultsCompleteATestThatRecoversTheSimulatedBuilding)
{
    // File > New Test, OK, OK: the program's defaults.
    m_program.Menu({L"File", L"New Test"});
    const Window standard = m_program.WaitWindow(L"Test Standard Selection");
    EXPECT_EQ(standard.Child(IDC_STANDARD_LIST).SelectedText(), L"ISO 9972-15");
    standard.Click(IDOK);
    standard.WaitGone();
    const Window equipment = m_program.WaitWindow(L"Equipment Information");
    equipment.Click(IDOK);
    equipment.WaitGone();
    // The building's volume, then Next through the pages to the test screen.
    const Window building = m_program.WaitWindow(L"Building Test Info");
    building.Child(IDC_BLDG_VOLUME).Type(kVolume);
    building.Click(L"Next");
    for (const wchar_t* page : {L"Comments", L"Test Settings", L"ISO 9972 Data Entry"})
        m_program.WaitWindow(page).Click(L"Next");
    const Window screen = m_program.WaitWindow(L"Test Graph");
    EXPECT_EQ(screen.Child(IDC_TG_FAN_TYPE).Text(), L"Blower Door S (230V)");
    const Window start = screen.Child(IDC_TG_START);
    const Window readout = screen.Child(IDC_TG_RESULTS);
    const Window completed = screen.Child(IDC_TG_COMPLETED_TESTS);
    // The gauge is found by itself (AUTO SELECT scans the ports).
    drive::WaitUntil([&] { return !screen.Child(IDC_TG_BUILDING_PRESSURE).Text().empty() && start.IsEnabled(); },
                     L"live readouts and Start Test enabled", drive::Ms(60000),
                     [&] { return screen.Listing(); });
    EXPECT_EQ(readout.Text(), L"") << "an air change rate before any test";

    // Start Test and the prompts, to the end of the run.
    const auto began = std::chrono::steady_clock::now();
    start.Click();
    drive::WaitUntil(
        [&] {
            if (AnswerPrompt())
                return false;
            return completed.Text() == L"1" && start.Text() == L"Start Test" && screen.IsEnabled() &&
                   screen.Child(IDC_TG_STATUS).Text() == L"Idle - Monitoring";
        },
        L"a completed test", drive::Ms(600000),
        [&] { return L"asked:\n" + Prompts() + L"status \"" + screen.Child(IDC_TG_STATUS).Text() + L"\""; });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("[ INFO ] the README's run took %.0f s at the walkthroughs' clock rate\n", seconds);
    for (const std::wstring& prompt : m_prompts)
        std::printf("[ INFO ] asked: %s\n", drive::Utf8(prompt).c_str());
    EXPECT_EQ(std::count_if(m_prompts.begin(), m_prompts.end(),
                            [](const std::wstring& p) { return Contains(p, L"Ring"); }),
              1)
        << "asked:\n" << drive::Utf8(Prompts());

    // The readout shows n50 at once and keeps it while the screen idles.
    drive::WaitUntil([&] { return !readout.Text().empty(); }, L"n50 on the test screen", drive::Ms(10000));
    const std::wstring n50 = readout.Text();
    screen.Shot(m_folder + L"\\test-screen.png");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(readout.Text(), n50) << "the readout changed while idling";

    // The results page, its picture kept for a person; then the Save dialog.
    screen.Click(L"Next");
    const Window results = m_program.WaitWindow(L"Test Results");
    results.Shot(m_folder + L"\\results-page.png");
    const std::wstring path = m_folder + L"\\readme-test.bld";
    m_program.Menu({L"File", L"Save Current Test File"});
    m_program.ChooseFile(path);
    std::wstring text;
    drive::WaitUntil([&] { return !(text = walkthrough::ReadTestFile(path)).empty(); }, L"the saved test file",
                     drive::Ms(10000));

    // The results: the simulated building within its noise.
    const double c = std::stod(walkthrough::FileValue(text, L"D_C:"));
    const double n = std::stod(walkthrough::FileValue(text, L"D_n:"));
    const double ach = std::stod(walkthrough::FileValue(text, L"D_ACH_at_Selected_Pressure:"));
    const std::vector<walkthrough::SavedPoint> points = walkthrough::SavedPoints(text, L"D_");
    int samples = 0;
    std::swscanf(walkthrough::FileValue(text, L"Data_samples:").c_str(), L"%d", &samples);
    ASSERT_GT(samples, 0);
    const walkthrough::FitTolerance tolerance =
        walkthrough::ToleranceFromNoise(points, kReadmeN, 0.4848, kReadmeNoisePa, kReadmeNoisePa, samples);
    std::printf("[ INFO ] C %.2f n %.4f n50 %.4f (simulated C %.0f n %.2f; tolerance n %.4f, C %.2f %%)\n", c, n,
                ach, kReadmeC, kReadmeN, tolerance.n, 100.0 * tolerance.relativeC);
    EXPECT_NEAR(n, kReadmeN, tolerance.n);
    EXPECT_NEAR(c, kReadmeC, tolerance.relativeC * kReadmeC);
    for (const walkthrough::SavedPoint& point : points)
        EXPECT_LT(point.ring, 1) << "a ring at " << point.p << " Pa";
    // n50 of the building: 60·q50 / V (cfm, ft³).
    const double expectedAch = 60.0 * kReadmeC * std::pow(50.0, kReadmeN) / std::stod(kVolume);
    EXPECT_NEAR(ach, expectedAch, expectedAch * (tolerance.relativeC + 4.0 * tolerance.n));
    // The readout is the results' n50 as the page gives it: two decimals.
    wchar_t szAch[32] = {};
    std::swprintf(szAch, 32, L"%.2f", ach);
    EXPECT_EQ(n50, szAch);

    // The printed report gives the results page's texts (the page paints
    // them, no control holds them): its n50 row holds the readout's number,
    // its curve the saved C and n.
    const std::wstring pdf = m_folder + L"\\readme-test.pdf";
    m_program.Menu({L"File", L"Print Report to PDF File", L"Test Report"});
    m_program.ChooseFile(pdf);
    drive::WaitUntil([&] { return walkthrough::FileExists(pdf); }, L"the PDF report " + pdf, drive::Ms(30000));
    const std::string report = walkthrough::PdfText(pdf);
    auto printed = [&report](const char* pattern) {
        std::smatch match;
        return std::regex_search(report, match, std::regex(pattern)) ? match[1].str() : std::string();
    };
    auto formatted = [](const char* format, double value) {
        char text[32] = {};
        std::snprintf(text, sizeof text, format, value);
        return std::string(text);
    };
    EXPECT_EQ(printed(R"(n\s*50\s*:[^\n]*?(\d+\.\d+))"), drive::Utf8(n50)) << report;
    EXPECT_EQ(printed(R"(Air Leakage Coefficient[^=\n]*=\s*(\d+\.\d+))"), formatted("%.1f", c)) << report;
    EXPECT_EQ(printed(R"(Exponent \(n\) = (\d+\.\d+))"), formatted("%.3f", n)) << report;

    // The saved test opened again: its test screen shows the same n50.
    walkthrough::ReopenTestFile(m_program, path);
    m_program.Menu({L"Goto", L"Test Graph"});
    const Window reopened = m_program.WaitWindow(L"Test Graph");
    EXPECT_EQ(reopened.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1");
    EXPECT_EQ(reopened.Child(IDC_TG_RESULTS).Text(), n50);
    // Still so once the screen idles on the gauge's readings.
    drive::WaitUntil([&] { return !reopened.Child(IDC_TG_BUILDING_PRESSURE).Text().empty(); },
                     L"live readouts on the reopened test's screen", drive::Ms(60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(reopened.Child(IDC_TG_RESULTS).Text(), n50);
}

}  // namespace
