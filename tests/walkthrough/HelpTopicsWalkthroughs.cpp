// The Help button of every window a technician meets, and of the questions
// and warnings that carry one: each opens the help panel with that window's
// own help, named by the window's caption and telling its own fields.
#include <chrono>
#include <map>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::DeviceTest;
using walkthrough::ProgramTest;

namespace {

// The cells of the first rows of the manual data table.
constexpr int kGridPressureRow1 = 1241;
constexpr int kGridRingRow1 = 1261;
constexpr int kGridFanPressureRow1 = 1243;
constexpr int kGridPressureRow2 = 1246;

// What the help of a topic must say: its title (the caption of the window
// that shows the topic, or what its message is about) and words the
// technician finds on that window or in that message.
struct HelpOf {
    std::wstring title;
    std::vector<std::wstring> words;
};

const std::map<int, HelpOf>& Topics()
{
    static const std::map<int, HelpOf> topics = {
        {0, {L"Business Info", {L"Load New Logo", L"Delete Logo", L"Zip/Postal Code"}}},
        {3, {L"Building Test Info", {L"Volume (ft\x00b3 or m\x00b3)", L"Floor Area", L"Technician", L"Clear"}}},
        {4, {L"Comments", {L"to Test Settings", L"to Bldg Test Info"}}},
        {5, {L"Test Settings", {L"Samples per Station", L"Fan Adjust Rate", L"Target Tolerance (Pa)",
                                L"Building High Pressure Limit (Pa)", L"Fan Start (%)"}}},
        {6, {L"Test Graph", {L"Start Test", L"Cruise", L"Data Box Info", L"Fan Pressure (Pa)"}}},
        {7, {L"Test Results", {L"Reference Pressure", L"Leakage Areas", L"Building Leakage Curve"}}},
        {8, {L"Custom Pressures", {L"#1 to #12 (Pa)"}}},
        {9, {L"Cruise Test Conditions", {L"Cruise Pressure (Pa)", L"Cancel Cruise", L"Baseline"}}},
        {10, {L"Designate Installed Flow Ring", {L"Proceed with Test", L"Terminate Test"}}},
        {11, {L"Manual Text Data Entry", {L"Building Pressure (Pa)", L"Fan Config", L"Fan Pressure (Pa)",
                                          L"Flow Data Source", L"Clear Data"}}},
        {12, {L"Test Graph (Manual Method)", {L"Data Table"}}},
        {13, {L"Fan Calibration Parameters", {L"Coefficient", L"Exponent", L"Set to Defaults"}}},
        {14, {L"Equipment Information", {L"Fan Serial Number", L"Enter Custom Calibration",
                                         L"Set as Defaults for New Tests"}}},
        {15, {L"Device Connection", {L"AUTO SELECT", L"OFF LINE", L"Primary Device", L"Aux 1 Device",
                                     L"Scan for Devices"}}},
        {16, {L"Units Selection", {L"cubic meters per hour (m\x00b3/h)", L"Building Dimensions", L"Leakage Dimensions"}}},
        {19, {L"Zonal Pressure Set-Up", {L"Activate", L"Zone Name", L"With Reference To"}}},
        {28, {L"EN 13829 Data Entry", {L"Type of Test Method", L"Regulation complied with", L"Wind Class",
                                       L"Building Wind Exposure"}}},
        {29, {L"Baseline Data Entry", {L"Individual Readings", L"RQ40 (PR/EN) Mode", L"p(avg)"}}},
        {31, {L"Off-line Mode", {L"OFF LINE", L"Device Connection"}}},
        {41, {L"ISO 9972 Data Entry", {L"Building Preparation Method", L"Purpose of Test", L"Wind Class"}}},
        {102, {L"Measuring the Starting Baseline", {L"Cover the fan inlet"}}},
        {103, {L"Remove the Fan Inlet Cover", {L"flow ring"}}},
        {104, {L"No Gauge Connected", {L"Device Connection", L"AUTO SELECT"}}},
        {105, {L"Clearing Test Data", {L"Yes", L"No"}}},
        {110, {L"Fan Flow Below the Minimum Range", {L"smaller fan ring"}}},
        {111, {L"Value Out of Range", {L"150 Pa"}}},
        {119, {L"Saving a Test", {L"Yes", L"No"}}},
        {123, {L"Measuring the Ending Baseline", {L"Cover the fan inlet"}}},
        {124, {L"Change Fan Ring Dialog", {L"Install Ring"}}},
        {125, {L"Change Fan Ring Dialog", {L"Remove All Rings"}}},
        {127, {L"Ending a Cruise", {L"Yes", L"No"}}},
        {129, {L"Combining Tests", {L"Proceed with Test", L"Cancel Test"}}},
        {132, {L"Building High Pressure Limit", {L"90 Pa", L"0 to 150 Pa"}}},
        {136, {L"Test Pause", {L"Proceed with Test", L"Stop Test", L"Adjust Auto Test Settings"}}},
        {137, {L"Adjust Settings", {L"Fan Adjust Rate", L"Target Tolerance (Pa)", L"Building High Pressure Limit (Pa)",
                                    L"Fan Start (%)"}}},
        {205, {L"Deviation from Standard - Measurement Data", {L"Include deviations in test report"}}},
        {206, {L"Temperature Entry", {L"Indoor Temperature", L"Outdoor Temperature", L"\x00b0" L"F or \x00b0" L"C"}}},
        {207, {L"Temperature and Barometric Pressure Entry", {L"Indoor Temperature", L"Barometric Pressure (Pa)",
                                                              L"Altitude"}}},
        {208, {L"Temperature and Altitude Entry", {L"Pre-Test", L"Post-Test", L"Altitude (m or ft)"}}},
        {210, {L"Test Standard Selection", {L"Test Standard", L"Set as Default for New Tests"}}},
    };
    return topics;
}

std::wstring Trimmed(const std::wstring& text)
{
    const size_t from = text.find_first_not_of(L' ');
    return from == std::wstring::npos ? std::wstring() : text.substr(from);
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// The help panel open now: the program's dialog with the help text field.
Window WaitHelpPanel(const drive::Program& program)
{
    Window panel;
    drive::WaitUntil(
        [&] {
            for (const Window& w : program.Windows(Match::Class(L"#32770"))) {
                if (w.Find(Match::Id(IDC_HELP_TEXT))) {
                    panel = w;
                    return true;
                }
            }
            return false;
        },
        L"the help panel", drive::Ms(10000), [&] { return program.Listing(false); });
    return panel;
}

// Reads the help panel open now as the technician sees it, checks that it
// shows the topic's help, and closes it with its Exit Help button.
void ExpectHelpPanel(const drive::Program& program, int topic, const std::wstring& where)
{
    SCOPED_TRACE("topic " + std::to_string(topic) + " from " + drive::Utf8(where));
    const Window panel = WaitHelpPanel(program);
    const std::wstring caption = panel.Text();
    const std::wstring text = panel.Child(IDC_HELP_TEXT).Text();
    const HelpOf& help = Topics().at(topic);
    EXPECT_EQ(help.title, Trimmed(caption));
    EXPECT_FALSE(Contains(text, L"not available")) << drive::Utf8(text);
    for (const std::wstring& word : help.words)
        EXPECT_TRUE(Contains(text, word)) << "the help does not name \"" << drive::Utf8(word) << "\":\n"
                                          << drive::Utf8(text);
    panel.Click(L"Exit Help");
    panel.WaitGone();
}

// The window's Help button (its text "Help", or the control given), then
// its help; the window's own caption names the help's title.
void ExpectHelp(const drive::Program& program, const Window& window, int topic, int helpId = 0)
{
    const std::wstring caption = window.Text();
    EXPECT_TRUE(Contains(caption, Topics().at(topic).title))
        << "the window \"" << drive::Utf8(caption) << "\" is not the one of topic " << topic;
    if (helpId != 0)
        window.Click(helpId);
    else
        window.Click(L"Help");
    ExpectHelpPanel(program, topic, caption);
    EXPECT_TRUE(window.Exists()) << "the help closed its window " << drive::Utf8(caption);
}

// A message of the program with a Help button: its help; the message stays
// open for its answer.
void ExpectMessageHelpOnly(const drive::Program& program, const drive::Message& message, int topic)
{
    message.window.Click(L"Help");
    ExpectHelpPanel(program, topic, message.text);
    EXPECT_TRUE(message.window.Exists()) << "the help closed the message " << drive::Utf8(message.text);
}

// The same, then the answer.
void ExpectMessageHelp(const drive::Program& program, const drive::Message& message, int topic,
                       const std::wstring& answer)
{
    ExpectMessageHelpOnly(program, message, topic);
    message.Answer(answer);
}

Window WaitTitle(const drive::Program& program, const std::wstring& title)
{
    return program.WaitWindow(Match::Title(title));
}

// The Test Settings page once it shows the standard chosen: choosing a
// standard may build the page anew.
Window WaitSettingsWith(const drive::Program& program, const std::wstring& standard)
{
    Window settings;
    drive::WaitUntil(
        [&] {
            try {
                settings = program.Find(Match::Title(L"Test Settings"));
                return settings && settings.Child(IDC_SETTINGS_STANDARD_LIST).SelectedText() == standard &&
                       settings.IsEnabled();
            } catch (const drive::Failure&) {
                return false;  // the page went while it was read
            }
        },
        L"the Test Settings page with " + standard, drive::Ms(10000), [&] { return program.Listing(false); });
    return settings;
}

// The windows and pages of a new test, on a fresh install with no gauge.
TEST_F(ProgramTest, EveryWindowOfANewTestShowsItsOwnHelp)
{
    m_program.Menu({L"File", L"New Test"});
    const Window standard = m_program.WaitWindow(L"Test Standard Selection");
    ExpectHelp(m_program, standard, 210);
    standard.Child(IDC_STANDARD_LIST).Select(L"CGSB");
    standard.Click(IDOK);
    standard.WaitGone();

    const Window equipment = m_program.WaitWindow(L"Equipment Information");
    ExpectHelp(m_program, equipment, 14, IDC_EQUIP_HELP);
    equipment.Click(IDC_EQUIP_CALIBRATION);
    const Window calibration = m_program.WaitWindow(L"Fan Calibration Parameters");
    ExpectHelp(m_program, calibration, 13);
    calibration.Click(IDOK);
    calibration.WaitGone();
    equipment.Click(IDOK);
    equipment.WaitGone();

    const Window building = m_program.WaitWindow(L"Building Test Info");
    ExpectHelp(m_program, building, 3);
    building.Click(IDC_BLDG_NEXT);
    building.WaitGone();

    const Window comments = WaitTitle(m_program, L"Comments");
    ExpectHelp(m_program, comments, 4);
    comments.Click(L"Next");
    comments.WaitGone();

    const Window settings = WaitTitle(m_program, L"Test Settings");
    ExpectHelp(m_program, settings, 5, IDC_SETTINGS_HELP);
    // A high-pressure limit above the recommended one is warned about when
    // the field is left.
    settings.Child(IDC_SETTINGS_LIMIT).Type(L"100");
    settings.Child(IDC_SETTINGS_SAMPLES).Click();
    ExpectMessageHelp(m_program, m_program.WaitMessage(L"recommended limit of 90 Pa"), 132, L"OK");

    settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).SetChecked(true);
    const Window zonal = settings.Child(IDC_SETTINGS_ZONAL_SETTINGS);
    zonal.WaitEnabled();
    zonal.Click();
    const Window setup = m_program.WaitWindow(L"Zonal Pressure Set-Up");
    ExpectHelp(m_program, setup, 19);
    setup.Click(IDCANCEL);
    setup.WaitGone();
    settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).SetChecked(false);

    settings.Child(IDC_SETTINGS_CUSTOM_PRESSURES).SetChecked(true);
    const Window editCustom = settings.Child(IDC_SETTINGS_EDIT_CUSTOM);
    editCustom.WaitEnabled();
    editCustom.Click();
    const Window custom = WaitTitle(m_program, L"Custom Pressures");
    ExpectHelp(m_program, custom, 8);
    custom.Click(IDOK);
    custom.WaitGone();

    settings.Click(IDC_SETTINGS_NEXT);
    settings.WaitGone();
    const Window screen = m_program.WaitWindow(L"Test Graph");
    ExpectHelp(m_program, screen, 6, IDC_TG_HELP);
    // No gauge is in use: Data Box Info explains how to connect one.
    screen.Click(IDC_TG_DATA_BOX_INFO);
    ExpectHelpPanel(m_program, 104, L"Data Box Info");
    EXPECT_TRUE(screen.IsEnabled());
}

// The dialogs of the Options menu, and the test screen off-line.
TEST_F(ProgramTest, TheOptionsDialogsAndTheOffLineScreenShowTheirOwnHelp)
{
    std::unique_ptr<walkthrough::SimulatedGauge> noGauge;
    walkthrough::Technician technician(m_program, noGauge);
    walkthrough::NewTestChoices choices;
    choices.standard = L"CGSB";
    technician.NewTest(choices);

    m_program.Menu({L"Options", L"Business Info"});
    const Window business = m_program.WaitWindow(L"Business Info");
    ExpectHelp(m_program, business, 0);
    business.Click(IDCANCEL);
    business.WaitGone();

    m_program.Menu({L"Options", L"Units Selection"});
    const Window units = m_program.WaitWindow(L"Units Selection");
    ExpectHelp(m_program, units, 16);
    units.Click(IDCANCEL);
    units.WaitGone();

    m_program.Menu({L"Options", L"Device Connection"});
    const Window connection = m_program.WaitWindow(L"Device Connection");
    ExpectHelp(m_program, connection, 15, IDC_PORT_HELP);
    connection.Child(IDC_PORT_OFF_LINE).SetChecked(true);
    connection.Click(IDOK);
    connection.WaitGone();

    const Window screen = technician.OpenTestScreen();
    screen.Click(IDC_TG_DATA_BOX_INFO);
    ExpectHelpPanel(m_program, 31, L"Data Box Info off-line");
}

// A manual EN 13829 test: its data page, the manual test screen, the data
// table and the dialogs it opens, and the table's warnings; the ISO 9972
// data page on the way.
TEST_F(ProgramTest, TheWindowsOfAManualTestShowTheirOwnHelp)
{
    std::unique_ptr<walkthrough::SimulatedGauge> noGauge;
    walkthrough::Technician technician(m_program, noGauge);
    walkthrough::NewTestChoices choices;
    choices.standard = L"EN 13829";
    technician.NewTest(choices);
    // The ISO 9972 data page, then back to EN 13829.
    WaitTitle(m_program, L"Test Settings").Child(IDC_SETTINGS_STANDARD_LIST).Select(L"ISO 9972-15");
    const Window isoSettings = WaitSettingsWith(m_program, L"ISO 9972-15");
    isoSettings.Click(IDC_SETTINGS_NEXT);
    isoSettings.WaitGone();
    const Window iso = m_program.WaitWindow(L"ISO 9972 Data Entry");
    ExpectHelp(m_program, iso, 41);
    iso.Click(L"Previous");
    iso.WaitGone();
    WaitTitle(m_program, L"Test Settings").Child(IDC_SETTINGS_STANDARD_LIST).Select(L"EN 13829");
    const Window enSettings = WaitSettingsWith(m_program, L"EN 13829");
    enSettings.Child(IDC_SETTINGS_MANUAL).SetChecked(true);
    enSettings.Click(IDC_SETTINGS_NEXT);
    enSettings.WaitGone();

    const Window en = m_program.WaitWindow(L"EN 13829 Data Entry");
    ExpectHelp(m_program, en, 28);
    en.Click(L"Next");
    en.WaitGone();

    const Window screen = m_program.WaitWindow(L"Test Graph (Manual Method)");
    ExpectHelp(m_program, screen, 12, IDC_TG_HELP);
    screen.Click(IDC_TG_DATA_TABLE);
    const Window grid = m_program.WaitWindow(L"Manual Text Data Entry");
    ExpectHelp(m_program, grid, 11, IDC_MANUAL_HELP);

    grid.Click(IDC_MANUAL_BASELINE_BUTTON);
    const Window baseline = m_program.WaitWindow(L"Baseline Data Entry");
    ExpectHelp(m_program, baseline, 29);
    baseline.Click(IDCANCEL);
    baseline.WaitGone();

    grid.Click(IDC_MANUAL_ENVIRONMENT);
    const Window environment = m_program.WaitWindow(L"Temperature and Barometric Pressure Entry");
    ExpectHelp(m_program, environment, 207);
    environment.Click(IDOK);
    environment.WaitGone();

    // A building pressure beyond 150 Pa; the cell emptied again.
    grid.Child(kGridPressureRow1).Type(L"200");
    grid.Child(kGridPressureRow2).Click();
    ExpectMessageHelp(m_program, m_program.WaitMessage(L"Building Pressure Out of Range"), 111, L"OK");
    grid.Child(kGridPressureRow1).TypeUnchecked(L"\b");
    // The table shows at most one cell message in 150 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // A fan pressure below the open fan's calibrated range.
    grid.Child(kGridRingRow1).Select(L"Open");
    grid.Child(kGridFanPressureRow1).Type(L"1");
    grid.Child(kGridPressureRow2).Click();
    ExpectMessageHelp(m_program, m_program.WaitMessage(L"below the minimum range"), 110, L"OK");
}

// The temperature page of a standard, reached from the data table of a
// manual test.
void ExpectTemperaturePageHelp(drive::Program& program, const std::wstring& standard, const std::wstring& caption,
                               int topic)
{
    std::unique_ptr<walkthrough::SimulatedGauge> noGauge;
    walkthrough::Technician technician(program, noGauge);
    walkthrough::NewTestChoices choices;
    choices.standard = standard;
    technician.NewTest(choices);
    const Window settings = WaitTitle(program, L"Test Settings");
    settings.Child(IDC_SETTINGS_MANUAL).SetChecked(true);
    settings.Click(IDC_SETTINGS_NEXT);
    settings.WaitGone();
    const Window screen = program.WaitWindow(L"Test Graph (Manual Method)");
    screen.Click(IDC_TG_DATA_TABLE);
    const Window grid = program.WaitWindow(L"Manual Text Data Entry");
    grid.Click(IDC_MANUAL_ENVIRONMENT);
    ExpectHelp(program, program.WaitWindow(caption), topic);
}

TEST_F(ProgramTest, TheCgsbTemperaturePageShowsItsOwnHelp)
{
    ExpectTemperaturePageHelp(m_program, L"CGSB", L"CGSB Temperature Entry", 206);
}

TEST_F(ProgramTest, TheAstmTemperatureAndAltitudePageShowsItsOwnHelp)
{
    // The test screen of ASTM E779 wants the building height first, which
    // the new test gave.
    ExpectTemperaturePageHelp(m_program, L"E779-10", L"Temperature and Altitude Entry", 208);
}

// A whole automatic test and a cruise on the simulated gauge: the dialogs
// and prompts of a run, the results and deviations pages, the questions of
// Clear, of a second test and of leaving an unsaved test.
class HelpDuringRunsTest : public DeviceTest {};

TEST_F(HelpDuringRunsTest, TheDialogsAndPromptsOfARunShowTheirOwnHelp)
{
    StartProgram(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
        "serial 4711", walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa,
                                              "D")}));
    m_technician.NewTest(Cgsb());
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = LiveScreen();

    // Before each prompt is answered, its Help: once for each topic.
    std::map<int, int> seen;
    auto helpOnce = [&](int topic) { return seen[topic]++ == 0; };
    m_technician.onDialog = [&](const Window& w) {
        const std::wstring title = w.Text();
        if (Contains(title, L"Designate Installed Flow Ring") && helpOnce(10))
            ExpectHelp(m_program, w, 10);
        else if (Contains(title, L"Temperature Entry") && helpOnce(206))
            ExpectHelp(m_program, w, 206);
        else if (Contains(title, L"Change Fan Ring")) {
            const int topic = Contains(w.Child(IDC_CHANGE_RING_FIRST).Text(), L"Remove All Rings") ? 125 : 124;
            if (helpOnce(topic))
                ExpectHelp(m_program, w, topic, IDC_CHANGE_RING_HELP);
        } else if (w.Find(Match::Id(IDC_MESSAGE_HELP))) {
            const drive::Message message = m_program.WaitMessage();
            const std::pair<const wchar_t*, int> prompts[] = {
                {L"starting building pressure baseline", 102},
                {L"Remove fan inlet cover", 103},
                {L"ending building", 123},
            };
            for (const auto& [part, topic] : prompts) {
                if (Contains(message.text, part) && helpOnce(topic))
                    ExpectMessageHelpOnly(m_program, message, topic);
            }
        }
        // The technician answers it as usual.
        return false;
    };
    RunOneTest(screen);
    for (const int topic : {10, 206, 102, 103, 123})
        EXPECT_EQ(1, seen[topic]) << "no help asked for topic " << topic << "; asked:\n"
                                  << drive::Utf8(m_technician.PromptsText());
    m_technician.onDialog = nullptr;

    // A second test of the same direction is combined with the first.
    screen.Click(IDC_TG_START);
    ExpectMessageHelp(m_program, m_program.WaitMessage(L"combined on the graph"), 129, L"Cancel Test");

    // The results and the deviations from the standard.
    screen.Click(L"Next");
    const Window results = WaitTitle(m_program, L"Test Results");
    ExpectHelp(m_program, results, 7);
    results.Click(L"Next");
    results.WaitGone();
    const Window deviations = m_program.WaitWindow(L"Deviation from Standard");
    ExpectHelp(m_program, deviations, 205);

    // Back on the test screen, Clear asks first.
    m_program.Menu({L"Goto", L"Test Graph"});
    const Window screenAgain = m_program.WaitWindow(L"Test Graph");
    screenAgain.Click(IDC_TG_CLEAR);
    ExpectMessageHelp(m_program, m_program.WaitMessage(L"clear all of the Current Test Data"), 105, L"No");

    // A cruise: its conditions, its pause and the adjustment of the
    // automatic settings, and the question that ends it.
    screenAgain.Click(IDC_TG_CRUISE);
    const Window cruise = m_program.WaitWindow(L"Cruise Test Conditions");
    ExpectHelp(m_program, cruise, 9, IDC_CRUISE_HELP);
    cruise.Child(IDC_CRUISE_BASELINE_NO).SetChecked(true);
    cruise.Child(IDC_CRUISE_PRESSURE).Type(L"20");
    cruise.Click(IDOK);
    cruise.WaitGone();
    // The ring and whatever else the cruise asks before it runs.
    drive::WaitUntil(
        [&] {
            m_technician.AnswerPrompts();
            return screenAgain.Child(IDC_TG_CRUISE).Text() == L"Stop Cruise" &&
                   screenAgain.Child(IDC_TG_PAUSE).IsEnabled();
        },
        L"the cruise running", drive::Ms(60000), [&] { return m_technician.PromptsText() + m_program.Listing(false); });
    screenAgain.Click(IDC_TG_PAUSE);
    const Window pause = m_program.WaitWindow(L"Test Pause");
    ExpectHelp(m_program, pause, 136, IDC_PAUSE_HELP);
    pause.Click(IDC_PAUSE_ADJUST);
    const Window adjust = m_program.WaitWindow(L"Adjust Settings");
    ExpectHelp(m_program, adjust, 137, IDC_ADJUST_HELP);
    adjust.Click(IDCANCEL);
    adjust.WaitGone();
    pause.Click(IDC_PAUSE_PROCEED);
    pause.WaitGone();
    screenAgain.Click(IDC_TG_CRUISE);
    ExpectMessageHelp(m_program, m_program.WaitMessage(L"This will end cruising"), 127, L"Yes");

    // Leaving the unsaved test asks whether to save it.
    m_program.Menu({L"File", L"New Test"});
    ExpectMessageHelp(m_program, m_program.WaitMessage(L"save"), 119, L"No");
}

}  // namespace
