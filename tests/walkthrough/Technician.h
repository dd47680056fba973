// A technician at the program: sets up a new test through its pages, chooses
// the gauge in Device Connection, and runs a test on the test screen,
// answering every prompt as a person at a blower door does (covering the
// fan inlet, installing the ring asked for, typing the temperatures).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/walkthrough/Walkthrough.h"
#include "tools/Driver.h"

namespace walkthrough {

// The simulated building of the whole runs: Q = C·|p|^n in cfm, with normal
// noise on every pressure reading, and the samples the technician asks for
// at each station.
inline constexpr double kBuildingC = 100.0;
inline constexpr double kBuildingN = 0.65;
inline constexpr double kNoisePa = 0.2;
inline constexpr int kSamples = 10;

// The building of the README's run without an instrument (the simulator's
// defaults): Q = 600·|p|^0.65 cfm, which the open fan of the program's
// default fan measures at every station; 0.2 Pa of noise on each reading.
inline constexpr double kOpenFanC = 600.0;
inline constexpr double kOpenFanN = 0.65;
inline constexpr char kOpenFanPlant[] =
    "plant on cb 600 nb 0.65 baseline 0 noise 0.2 seed 11 flow 0.65 lag 0.5 dir D";
// The open fan's calibration exponent of that fan (the program's factory
// calibration, tools/PlantModel.h).
inline constexpr double kOpenFanRingN = 0.4848;
// What Technician::NewTest types as the building's volume (ft³).
inline constexpr double kVolume = 12000.0;

// The fan maker's calibration of the fan "Type R (110V)" in cfm, for the
// rings the technician installs: flow = c·(fan pressure)^n.
struct RingCalibration {
    const wchar_t* name;
    double c;
    double n;
};
const RingCalibration& FanRing(int ring);   // 0 open, 1 ring A, 2 ring B, 3 ring C

struct NewTestChoices {
    std::wstring standard;                  // as the standard list shows it: "CGSB", "EN 13829", ...
    std::wstring fan = L"Type R (110V)";
    std::wstring method = L"Auto";          // "Auto" or "Semi-Auto"
    std::wstring samples = L"10";           // samples per station
    std::vector<int> zones;                 // zone channels 3 to 8 switched on
    std::vector<std::wstring> zoneNames;    // typed for P3, P4 ... (the dialog's own names otherwise)
};

// What the technician measured: temperatures in °C, typed in the unit the
// page shows.
struct Environment {
    double indoorC = 20.0;
    double outdoorC = 0.0;
    std::wstring altitude = L"0";
    // Measured where the page takes a barometric pressure (Pa); 0: the
    // page's standard pressure is kept.
    double barometricPa = 0.0;
};

// A row of a manual test as read off the gauges and typed into the Manual
// Text Data Entry grid: building pressure, ring (1 ring A, 2 ring B, ...)
// and fan pressure, as typed.
struct ManualRow {
    std::wstring building;
    int ring;
    std::wstring fanPressure;
};
// The grid's controls of row r (0 to 11): building pressure, ring list, fan
// pressure and fan flow.
struct ManualGridRow {
    int building, ring, fanPressure, flow;
};
const ManualGridRow& ManualGrid(int row);

class Technician {
public:
    // The gauge is the one the owner holds at the time of each call.
    Technician(drive::Program& program, std::unique_ptr<SimulatedGauge>& gauge) : m_program(program), m_gauge(gauge)
    {
    }

    // File > New Test, the standard, the equipment, the building page with
    // its dimensions, comments, the test settings page; ends on the settings
    // page.
    void NewTest(const NewTestChoices& choices);
    // Options > Device Connection: AUTO SELECT, or the primary port chosen
    // and the ports of Aux 1, Aux 2 ... (the zone gauges).
    void ConnectGauge(bool autoSelect, int port = 0, const std::vector<int>& auxPorts = {});
    // Next from the settings page (through the standard's data page) to the
    // test screen; returns it once its readouts are live.
    drive::Window OpenTestScreen();
    drive::Window WaitLive(const drive::Window& screen);

    // Start Test and answer every prompt until the run has ended (Start
    // Test shows its caption again, no prompt is open). onTick is called
    // about every 100 ms while the run goes on.
    void RunTest(const drive::Window& screen, const std::function<void()>& onTick = nullptr);
    // Answers the prompts open now; true when one was answered.
    bool AnswerPrompts();

    // What was asked, in order: window titles, or the first line of a
    // message's text.
    std::vector<std::wstring> prompts;
    // The whole texts of the messages answered, in order.
    std::vector<std::wstring> messages;
    // The prompts one a line, for failure messages.
    std::wstring PromptsText() const;
    // The ring on the simulated fan.
    int ring = 1;
    Environment environment;
    // The fan is set by hand (a semi-automatic test): the technician stops
    // it at its own control before covering the inlet.
    bool fanByHand = false;
    // Called first for every dialog that opens; true when it answered it.
    std::function<bool(const drive::Window&)> onDialog;
    // Called with every prompt (message box or dialog) that the technician
    // answers: once it is open, before it is answered, and with its name
    // (the title of a dialog, the first line of a message) once it has gone.
    std::function<void(const drive::Window&)> onPromptOpen;
    std::function<void(const std::wstring&)> onPromptClosed;
    // Answers to questions, by a part of their text: the button to click.
    std::map<std::wstring, std::wstring> answers;
    // Time given to a whole run.
    drive::Ms runLimit{240000};

    // Installs a ring on the simulated fan (0 open, 1 ring A, ...).
    void InstallRing(int newRing);

    // File > New Test of this standard as a manual test, through its pages
    // to the manual test screen, and its Data Table: the grid, open.
    drive::Window NewManualTest(const std::wstring& standard);
    // In the open Manual Text Data Entry grid, each returning once the grid
    // shows what was entered:
    // the baseline page (EN 13829, ISO 9972), its individual readings typed
    // one a line, OK;
    void EnterBaselineReadings(const drive::Window& grid, const std::wstring& before, const std::wstring& after);
    // the environment page: the temperatures of `environment` in the unit
    // the page names, and its barometric pressure where given; OK;
    void EnterManualEnvironment(const drive::Window& grid);
    // (the environment page opened from the grid, as it is first shown)
    drive::Window OpenManualEnvironment(const drive::Window& grid);
    // the rows from the first, each cell typed and left as a technician
    // leaves it (into the next cell), the ring chosen from its list.
    void EnterManualRows(const drive::Window& grid, const std::vector<ManualRow>& rows);

    // File > Save Current Test File under this path (replacing a file
    // there); returns once the whole file is there.
    void SaveTest(const std::wstring& path);

private:
    void AnswerMessage(const drive::Message& message);
    void AnswerDialog(const drive::Window& dialog);

    drive::Program& m_program;
    std::unique_ptr<SimulatedGauge>& m_gauge;
};

// The saved test file's keys and data points.
struct SavedPoint {
    int ring;
    double target, p, pfan, q, pstd, qstd;
    std::vector<double> zones;
};
std::wstring FileValue(const std::wstring& text, const std::wstring& key);
std::vector<SavedPoint> SavedPoints(const std::wstring& text, const std::wstring& prefix);

// How far the saved fit may lie from the simulated building through the
// simulator's noise alone: for n, and for C relative to C.
struct FitTolerance {
    double n;
    double relativeC;
};
// buildingNoise and fanNoise: the standard deviation (Pa) of one reading of
// each channel, the instrument's resolution included; samples: readings
// averaged per point.
FitTolerance ToleranceFromNoise(const std::vector<SavedPoint>& points, double buildingN, double ringN,
                                double buildingNoise, double fanNoise, int samples);

// The flow factor of each standard's rule for the entered temperatures
// (°C), for pressurization (0) or depressurization (1): at sea level, or
// (EN 13829, ISO 9972) at the entered barometric pressure (Pa).
double ExpectedFlowFactor(const std::wstring& standard, double n, double indoor, double outdoor, int mode,
                          double barometricPa = 101325.0);

}  // namespace walkthrough
