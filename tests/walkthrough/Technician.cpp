#include "tests/walkthrough/Technician.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <optional>
#include <sstream>
#include <thread>

#include "res/resource.h"

using drive::Match;
using drive::Window;

namespace walkthrough {

namespace {

constexpr const wchar_t* kScreenTitle = L"Test Graph";

// Zero of the Celsius scale, the gas constant of air and the reference
// density of the European standards.
constexpr double kKelvin = 273.15;
constexpr double kGasConstant = 287.055;
constexpr double kReferenceDensity = 1.204097032546997;

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

std::wstring FirstLine(const std::wstring& text)
{
    const size_t end = text.find_first_of(L"\r\n");
    return end == std::wstring::npos ? text : text.substr(0, end);
}

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Types into a field of a dialog when the field is there to be typed into.
void TypeIfShown(const Window& dialog, int id, const std::wstring& text)
{
    const Window field = dialog.Find(Match::Id(id));
    if (field && field.IsVisible() && field.IsEnabled())
        field.Type(text);
}

}  // namespace

const RingCalibration& FanRing(int ring)
{
    static const RingCalibration rings[] = {
        {L"Open", 506.8, 0.4879},
        {L"Ring A", 190.1, 0.4876},
        {L"Ring B", 60.67, 0.4955},
        {L"Ring C", 21.37, 0.5132},
    };
    return rings[ring < 0 || ring > 3 ? 0 : ring];
}

const ManualGridRow& ManualGrid(int row)
{
    static const ManualGridRow rows[] = {
        {1241, 1261, 1243, 1244}, {1246, 1267, 1248, 1249}, {1051, 1268, 1254, 1255}, {1257, 1269, 1259, 1260},
        {1291, 1284, 1298, 1305}, {1292, 1285, 1299, 1306}, {1293, 1286, 1300, 1307}, {1294, 1287, 1301, 1308},
        {1295, 1288, 1302, 1309}, {1237, 1252, 1239, 1240}, {1275, 1273, 2352, 2353}, {1276, 1274, 2354, 2355},
    };
    if (row < 0 || row >= static_cast<int>(std::size(rows)))
        throw drive::Failure(L"the manual data grid has no row " + std::to_wstring(row + 1));
    return rows[row];
}

void Technician::NewTest(const NewTestChoices& choices)
{
    m_program.Menu({L"File", L"New Test"});
    const Window standard = m_program.WaitWindow(L"Test Standard Selection");
    standard.Child(IDC_STANDARD_LIST).Select(choices.standard);
    standard.Click(IDOK);
    standard.WaitGone();

    const Window equipment = m_program.WaitWindow(L"Equipment Information");
    equipment.Child(2258).Select(choices.fan);
    equipment.Click(IDOK);
    equipment.WaitGone();

    const Window building = m_program.WaitWindow(L"Building Test Info");
    building.Child(1034).Type(L"Maple House");
    TypeIfShown(building, IDC_BLDG_VOLUME, L"12000");
    TypeIfShown(building, IDC_BLDG_FLOOR_AREA, L"1500");
    TypeIfShown(building, 1032, L"4000");
    TypeIfShown(building, IDC_BLDG_HEIGHT, L"16");
    building.Click(IDC_BLDG_NEXT);
    building.WaitGone();

    const Window comments = m_program.WaitWindow(Match::Title(L"Comments"));
    comments.Click(L"Next");
    comments.WaitGone();

    const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
    settings.Child(choices.method == L"Semi-Auto" ? IDC_SETTINGS_SEMI_AUTO : IDC_SETTINGS_AUTO).SetChecked(true);
    settings.Child(IDC_SETTINGS_SAMPLES).Type(choices.samples);
    if (choices.zones.empty())
        return;

    // Zone pressures: the switch, then the zones in the set-up dialog.
    settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).SetChecked(true);
    const Window zoneSettings = settings.Child(IDC_SETTINGS_ZONAL_SETTINGS);
    zoneSettings.WaitEnabled();
    zoneSettings.Click();
    const Window setup = m_program.WaitWindow(L"Zonal Pressure Set-Up");
    for (int zone : choices.zones)
        setup.Child(IDC_ZONE_ACTIVE_P3 + zone - 3).SetChecked(true);
    // The dialog keeps the active zones together from P3 on: zones asked
    // for with a gap would come back otherwise.
    auto active = [&] {
        std::vector<int> zones;
        for (int zone = 3; zone <= 8; ++zone) {
            if (setup.Child(IDC_ZONE_ACTIVE_P3 + zone - 3).IsChecked())
                zones.push_back(zone);
        }
        return zones;
    };
    drive::WaitUntil([&] { return active() == choices.zones; }, L"the zones asked for in the zonal set-up dialog",
                     drive::Ms(5000), [&] { return setup.Listing(); });
    const int nameIds[] = {IDC_ZONE_NAME_P3, IDC_ZONE_NAME_P4, IDC_ZONE_NAME_P5,
                           IDC_ZONE_NAME_P6, IDC_ZONE_NAME_P7, IDC_ZONE_NAME_P8};
    for (size_t z = 0; z < choices.zoneNames.size() && z < 6; ++z)
        setup.Child(nameIds[z]).Type(choices.zoneNames[z]);
    setup.Click(IDOK);
    setup.WaitGone();
}

void Technician::ConnectGauge(bool autoSelect, int port, const std::vector<int>& auxPorts)
{
    m_program.Menu({L"Options", L"Device Connection"});
    const Window connection = m_program.WaitWindow(L"Device Connection");
    connection.Child(IDC_PORT_AUTO_SELECT).SetChecked(autoSelect);
    if (!autoSelect) {
        connection.Child(IDC_PORT_PRIMARY).Select(L"COM" + std::to_wstring(port));
        const int auxIds[] = {IDC_PORT_AUX1, IDC_PORT_AUX2, IDC_PORT_AUX3};
        for (size_t i = 0; i < auxPorts.size() && i < 3; ++i)
            connection.Child(auxIds[i]).Select(L"COM" + std::to_wstring(auxPorts[i]));
    }
    connection.Click(IDOK);
    connection.WaitGone();
}

Window Technician::OpenTestScreen()
{
    const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
    settings.Click(IDC_SETTINGS_NEXT);
    settings.WaitGone();
    // EN 13829 and ISO 9972 have their data page on the way.
    Window screen;
    drive::WaitUntil(
        [&] {
            for (const Window& w : m_program.Windows(Match::Class(L"#32770"))) {
                if (Contains(w.Text(), kScreenTitle)) {
                    screen = w;
                    return true;
                }
                if (Contains(w.Text(), L"Data Entry") && w.IsEnabled()) {
                    w.Click(L"Next");
                    w.WaitGone();
                }
            }
            return false;
        },
        L"the test screen", drive::Ms(15000));
    return screen;
}

Window Technician::WaitLive(const Window& screen)
{
    const Window building = screen.Child(IDC_TG_BUILDING_PRESSURE);
    const Window start = screen.Child(IDC_TG_START);
    // The gauges are taken into use on the view's channel check (every 2.4 s
    // without a reading), after a scan of every port under AUTO SELECT.
    drive::WaitUntil([&] { return !building.Text().empty() && start.IsEnabled(); },
                     L"live readouts and Start Test enabled on the test screen", drive::Ms(20000),
                     [&] { return L"status \"" + screen.Child(IDC_TG_STATUS).Text() + L"\"\n" + screen.Listing(); });
    return screen;
}

void Technician::InstallRing(int newRing)
{
    const RingCalibration& cal = FanRing(newRing);
    std::ostringstream line;
    line << "plant ring " << cal.c << ' ' << cal.n;
    m_gauge->Require(line.str());
    ring = newRing;
}

void Technician::AnswerMessage(const drive::Message& message)
{
    prompts.push_back(FirstLine(message.text));
    messages.push_back(message.text);
    const std::wstring& text = message.text;
    // The inlet covered: no flow through the fan from the next reading on.
    if (Contains(text, L"Cover fan inlet")) {
        if (fanByHand)
            m_gauge->Require("plant knob 0");
        m_gauge->Require("plant lag 1");
    }
    std::wstring button;
    for (const auto& [part, reply] : answers) {
        if (Contains(text, part)) {
            button = reply;
            break;
        }
    }
    if (button.empty()) {
        for (const wchar_t* choice : {L"OK", L"No"}) {
            for (const std::wstring& b : message.buttons) {
                if (button.empty() && b == choice)
                    button = b;
            }
        }
    }
    if (button.empty())
        throw drive::Failure(L"no answer for the question " + message.Describe());
    try {
        message.Answer(button);
    } catch (const drive::Failure& failure) {
        throw drive::Failure(drive::Wide(failure.what()) + L"\nthe message: " + message.Describe() +
                             L"\nasked so far:\n" + PromptsText());
    }
    if (Contains(text, L"Remove fan inlet cover"))
        m_gauge->Require("plant lag 0.5");
}

void Technician::AnswerDialog(const Window& dialog)
{
    const std::wstring title = dialog.Text();
    prompts.push_back(title);
    if (dialog.Find(Match::Id(IDC_ENV_OUTDOOR)) || dialog.Find(Match::Id(IDC_ENV_PRE_OUTDOOR))) {
        // The page names its temperature unit; the thermometer reads °C.
        const bool bFahrenheit = Contains(dialog.StaticTexts(), L"°F") || Contains(dialog.StaticTexts(), L"(F)");
        auto typed = [&](double celsius) {
            std::wostringstream text;
            text << (bFahrenheit ? celsius * 1.8 + 32.0 : celsius);
            return text.str();
        };
        const std::wstring indoor = typed(environment.indoorC);
        const std::wstring outdoor = typed(environment.outdoorC);
        TypeIfShown(dialog, IDC_ENV_INDOOR, indoor);
        TypeIfShown(dialog, IDC_ENV_OUTDOOR, outdoor);
        TypeIfShown(dialog, IDC_ENV_PRE_INDOOR, indoor);
        TypeIfShown(dialog, IDC_ENV_PRE_OUTDOOR, outdoor);
        TypeIfShown(dialog, IDC_ENV_POST_INDOOR, indoor);
        TypeIfShown(dialog, IDC_ENV_POST_OUTDOOR, outdoor);
        TypeIfShown(dialog, IDC_ENV_ALTITUDE, environment.altitude);
    } else if (Contains(title, L"Designate Installed Flow Ring")) {
        const int ids[] = {IDC_RING_TYPE_NONE, IDC_RING_TYPE_RING1, IDC_RING_TYPE_RING2, IDC_RING_TYPE_RING3};
        dialog.Child(ids[ring]).SetChecked(true);
    } else if (Contains(title, L"Change Fan Ring")) {
        // The first button names the ring to install ("Install Ring B ...",
        // or the rings all removed); the technician does so and presses it.
        const Window first = dialog.Child(IDC_CHANGE_RING_FIRST);
        const std::wstring asked = first.Text();
        const size_t at = asked.find(L"Install Ring ");
        int newRing = 0;
        if (at != std::wstring::npos)
            newRing = asked[at + 13] - L'A' + 1;
        if (newRing < 0 || newRing > 3)
            throw drive::Failure(L"the ring dialog asks for an unknown ring: " + dialog.Listing());
        InstallRing(newRing);
        first.Click();
        dialog.WaitGone();
        return;
    }
    dialog.Click(IDOK);
    dialog.WaitGone();
}

bool Technician::AnswerPrompts()
{
    for (const Window& w : m_program.Windows(Match::Class(L"#32770"))) {
        std::wstring title;
        try {
            if (!w.IsEnabled() || Contains(title = w.Text(), kScreenTitle))
                continue;
        } catch (const drive::Failure&) {
            // A window that went meanwhile (a page the program made again)
            // asks nothing.
            if (w.Exists())
                throw;
            continue;
        }
        if (onDialog && onDialog(w)) {
            prompts.push_back(title);
            return true;
        }
        if (onPromptOpen)
            onPromptOpen(w);
        // The environment pages are known by their temperature fields,
        // whatever the standard calls them.
        const bool bEnvironment = w.Find(Match::Id(IDC_ENV_OUTDOOR)) || w.Find(Match::Id(IDC_ENV_PRE_OUTDOOR));
        if (bEnvironment || Contains(w.Text(), L"Ring")) {
            AnswerDialog(w);
        } else {
            std::optional<drive::Message> message;
            try {
                message = m_program.WaitMessage();
            } catch (const drive::Failure& failure) {
                // A window of the program that is no message box and that
                // the technician has no answer for: say what it shows.
                throw drive::Failure(drive::Wide(failure.what()) + L"\n\"" + title + L"\" shows: " + w.StaticTexts() +
                                     L"\nasked so far:\n" + PromptsText());
            }
            AnswerMessage(*message);
        }
        if (onPromptClosed)
            onPromptClosed(prompts.back());
        return true;
    }
    return false;
}

void Technician::RunTest(const Window& screen, const std::function<void()>& onTick)
{
    const Window start = screen.Child(IDC_TG_START);
    const Window completed = screen.Child(IDC_TG_COMPLETED_TESTS);
    const std::wstring completedBefore = completed.Text();
    start.Click();
    const auto deadline = std::chrono::steady_clock::now() + runLimit;
    bool started = false;
    int quietChecks = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (AnswerPrompts()) {
            started = true;
            quietChecks = 0;
            continue;
        }
        const std::wstring caption = start.Text();
        if (caption != L"Start Test")
            started = true;
        // Over when the screen is back to idle monitoring with Start Test
        // and nothing has been asked for a moment (the closing prompts and
        // the closing baseline follow one another).
        const std::wstring status = screen.Child(IDC_TG_STATUS).Text();
        const bool bIdle = caption == L"Start Test" && screen.IsEnabled() &&
                           (status == L"Idle - Monitoring" || completed.Text() != completedBefore);
        if (started && bIdle) {
            if (++quietChecks >= 10)
                return;
        } else {
            quietChecks = 0;
        }
        if (onTick)
            onTick();
        Pause(100);
    }
    throw drive::Failure(L"asked:\n" + PromptsText() + L"the run did not end within " + std::to_wstring(runLimit.count() / 1000) +
                         L" s; status \"" + screen.Child(IDC_TG_STATUS).Text() + L"\", building \"" +
                         screen.Child(IDC_TG_BUILDING_PRESSURE).Text() + L"\"; completed tests \"" + completed.Text() + L"\" (before: \"" + completedBefore +
                         L"\"); the program's windows:\n" + m_program.Listing(false));
}

Window Technician::NewManualTest(const std::wstring& standard)
{
    NewTestChoices choices;
    choices.standard = standard;
    NewTest(choices);
    const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
    settings.Child(IDC_SETTINGS_MANUAL).SetChecked(true);
    settings.Click(IDC_SETTINGS_NEXT);
    settings.WaitGone();
    // EN 13829 and ISO 9972 have their data page on the way.
    Window screen;
    drive::WaitUntil(
        [&] {
            for (const Window& w : m_program.Windows(Match::Class(L"#32770"))) {
                if (Contains(w.Text(), L"Test Graph (Manual Method)")) {
                    screen = w;
                    return true;
                }
                if (Contains(w.Text(), L"Data Entry") && w.IsEnabled()) {
                    w.Click(L"Next");
                    w.WaitGone();
                }
            }
            return false;
        },
        L"the manual test screen", drive::Ms(15000), [&] { return m_program.Listing(false); });
    screen.Click(IDC_TG_DATA_TABLE);
    return m_program.WaitWindow(L"Manual Text Data Entry");
}

void Technician::EnterBaselineReadings(const Window& grid, const std::wstring& before, const std::wstring& after)
{
    grid.Click(IDC_MANUAL_BASELINE_BUTTON);
    const Window baseline = m_program.WaitWindow(L"Baseline Data Entry");
    baseline.Child(IDC_BASELINE_SOURCE_READINGS).SetChecked(true);
    baseline.Child(IDC_BASELINE_PRE_READINGS).Type(before);
    baseline.Child(IDC_BASELINE_POST_READINGS).Type(after);
    const std::wstring average = baseline.Child(IDC_BASELINE_PRE_AVG).Text();
    baseline.Click(IDOK);
    baseline.WaitGone();
    grid.Child(IDC_MANUAL_PRE_AVG).WaitText(average);
}

Window Technician::OpenManualEnvironment(const Window& grid)
{
    grid.Click(IDC_MANUAL_ENVIRONMENT);
    Window page;
    drive::WaitUntil(
        [&] {
            const Window top = m_program.Top();
            if (top && top.Find(Match::Id(IDC_ENV_OUTDOOR).IncludingHidden()))
                page = top;
            return static_cast<bool>(page);
        },
        L"the environment page of the manual data grid", m_program.Timeout(), [&] { return m_program.Listing(false); });
    return page;
}

void Technician::EnterManualEnvironment(const Window& grid)
{
    const Window page = OpenManualEnvironment(grid);
    if (environment.barometricPa > 0.0) {
        page.Child(IDC_ENV_SOURCE_PRESSURE).SetChecked(true);
        // The choice enables the pressure's field once the page has taken it.
        const Window field = page.Child(IDC_ENV_PRESSURE);
        field.WaitEnabled();
        std::wostringstream pressure;
        pressure << environment.barometricPa;
        field.Type(pressure.str());
    }
    // The temperatures as a prompt of a run has them typed, and OK.
    AnswerDialog(page);
}

void Technician::EnterManualRows(const Window& grid, const std::vector<ManualRow>& rows)
{
    for (size_t r = 0; r < rows.size(); ++r) {
        const ManualGridRow& cells = ManualGrid(static_cast<int>(r));
        grid.Child(cells.building).Type(rows[r].building);
        grid.Child(cells.ring).Select(FanRing(rows[r].ring).name);
        grid.Child(cells.fanPressure).Type(rows[r].fanPressure);
    }
    // Out of the last fan pressure, into a field that takes nothing typed
    // here (the baseline average, which the baseline page fills), and the
    // grid fills the last flow.
    grid.Child(IDC_MANUAL_PRE_AVG).Click();
    if (!rows.empty()) {
        const Window flow = grid.Child(ManualGrid(static_cast<int>(rows.size()) - 1).flow);
        drive::WaitUntil([&] { return !flow.Text().empty(); }, L"the flow of the last row", m_program.Timeout());
    }
}

void Technician::SaveTest(const std::wstring& path)
{
    m_program.Menu({L"File", L"Save Current Test File"});
    m_program.ChooseFile(path);
    // The program first makes the file empty, as a trial that it may write
    // there, and then puts the written file in its place.
    drive::WaitUntil([&] { return !ReadTestFile(path).empty(); }, L"the saved test file " + path,
                     drive::Ms(10000));
}

std::wstring Technician::PromptsText() const
{
    std::wstring text;
    for (const std::wstring& prompt : prompts)
        text += L"  " + prompt + L"\n";
    return text;
}

std::wstring FileValue(const std::wstring& text, const std::wstring& key)
{
    const std::wstring start = L"\n" + key;
    const size_t at = text.find(start);
    if (at == std::wstring::npos)
        return std::wstring();
    size_t from = at + start.size();
    while (from < text.size() && text[from] == L' ')
        ++from;
    const size_t end = text.find_first_of(L"\r\n", from);
    return text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
}

std::vector<SavedPoint> SavedPoints(const std::wstring& text, const std::wstring& prefix)
{
    std::vector<SavedPoint> points;
    for (int k = 0;; ++k) {
        const std::wstring line = FileValue(text, prefix + L"Data_pt_" + std::to_wstring(k) + L":");
        if (line.empty())
            break;
        std::wistringstream in(line);
        SavedPoint point{};
        in >> point.ring >> point.target >> point.p >> point.pfan >> point.q >> point.pstd >> point.qstd;
        double zone = 0.0;
        while (in >> zone)
            point.zones.push_back(zone);
        points.push_back(point);
    }
    return points;
}

// Each point's pressures are means of `samples` readings, so ln p and ln Q
// (through the ring's law) scatter by noise / (p·sqrt(samples)); the slope n
// of ln Q over ln p then scatters by that over the spread of ln p, and ln C
// by the same carried to the origin.
FitTolerance ToleranceFromNoise(const std::vector<SavedPoint>& points, double buildingN, double ringN,
                                double buildingNoise, double fanNoise, int samples)
{
    std::vector<double> x;
    double worst = 0.0;
    for (const SavedPoint& point : points) {
        if (point.ring < 0)
            continue;
        const double sx = buildingNoise / (std::fabs(point.p) * std::sqrt(samples));
        const double sy = ringN * fanNoise / (std::fabs(point.pfan) * std::sqrt(samples));
        worst = std::max(worst, std::sqrt(sy * sy + buildingN * buildingN * sx * sx));
        x.push_back(std::log(std::fabs(point.p)));
    }
    if (x.size() < 2)
        return {0.0, 0.0};
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    double sxx = 0.0;
    for (double v : x)
        sxx += (v - mean) * (v - mean);
    const double seN = worst / std::sqrt(sxx);
    const double seLnC = std::sqrt(worst * worst / static_cast<double>(x.size()) + mean * mean * seN * seN);
    // Four standard errors, and the fan's settling between samples (the
    // station is sampled while the fan holds the target within its
    // tolerance) as half a percent of flow.
    return {4.0 * seN + 0.005, 4.0 * seLnC + 0.005};
}

double ExpectedFlowFactor(const std::wstring& standard, double n, double indoor, double outdoor, int mode,
                          double barometricPa)
{
    const double tIn = kKelvin + indoor;
    const double tOut = kKelvin + outdoor;
    if (standard == L"CGSB")
        return mode == 0 ? std::sqrt(tIn / tOut) : std::sqrt(tOut / tIn);
    double rhoIn = 0.0, rhoOut = 0.0, viscosityTerm = 1.0;
    if (Contains(standard, L"E779")) {
        // At sea level the density follows the temperature alone; the
        // viscosity ratio enters with the exponent 2n - 1.
        rhoIn = 293.15 / tIn * kReferenceDensity;
        rhoOut = 293.15 / tOut * kReferenceDensity;
        auto viscosity = [](double t) { return std::sqrt(t) * 1.45800004247576e-06 / (110.4000015258789 / t + 1.0); };
        viscosityTerm = std::pow(viscosity(mode == 0 ? tIn : tOut) / viscosity(293.1499938964844), 2.0 * n - 1.0);
    } else {
        rhoIn = barometricPa / (kGasConstant * tIn);
        rhoOut = barometricPa / (kGasConstant * tOut);
    }
    if (mode == 0)
        return std::sqrt(kReferenceDensity / rhoOut) * (rhoOut / rhoIn) * viscosityTerm *
               std::pow(rhoIn / kReferenceDensity, 1.0 - n);
    return std::sqrt(kReferenceDensity / rhoIn) * (rhoIn / rhoOut) * viscosityTerm *
           std::pow(rhoOut / kReferenceDensity, 1.0 - n);
}

}  // namespace walkthrough
