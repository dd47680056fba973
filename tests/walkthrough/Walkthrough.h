// What the walkthrough tests share: the real program started as a fresh
// install has it, driven from outside (tools/Driver.h), and the gauge
// simulator on a COM port. These tests link nothing of the program; CTest
// gives them the programs' paths and a folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FixturePath.h"
#include "tools/Driver.h"

namespace walkthrough {

// Paths as Wine programs see them (Z:\...).
std::wstring ProgramPath();    // Vudadar.exe
std::wstring ProgramFolder();  // where it lies: its working folder
std::wstring SimulatorPath();  // gaugesim.exe
// A folder of the test's own, empty (made afresh for each test).
std::wstring FreshFolder(const std::wstring& name);
// The name, cut where a file in folder of that name (and a suffix of
// nSuffix characters) would pass the 260 characters a Windows path may
// have: the start of the name is kept and a number made from the whole of
// it added, so that names cut alike stay apart.
std::wstring FittedName(const std::wstring& folder, const std::wstring& name, size_t nSuffix);
// A fresh folder for the live files of a simulator (its output, read while
// it runs), in memory where the system has it, else FreshFolder(name).
std::wstring LiveFolder(const std::wstring& name);
// Removes this run's folders of live files.
void RemoveLiveFolders();

// The per-user state a first start of the program finds: no registry key
// of the program and no data folder. Only removes; the test writes nothing
// that the program writes itself.
void RemoveProgramState();
// The program's per-user data folder (…\AppData\Roaming\Quillmar\<title>),
// as the program names it.
std::wstring DataFolder();

bool FileExists(const std::wstring& path);
// A test file: UTF-16 with a byte-order mark; empty when it cannot be read
// or lacks the mark.
std::wstring ReadTestFile(const std::wstring& path);
// "Z:\a\b" as the Linux path it stands for.
std::string UnixPath(const std::wstring& windowsPath);
// A printed PDF's text as a reader gets it: pdftotext -layout (UTF-8), run
// on the Linux side. pdftotext ends each page with a form feed, so the text
// is whole once it ends with one and stops growing. The file must pass
// CheckPdf too.
std::string PdfText(const std::wstring& pdf);
// Fails the test (drive::Failure) with what qpdf --check finds wrong with a
// printed PDF, as another reader's tool would.
void CheckPdf(const std::wstring& pdf);

// A saved test file opened again as a technician comes back to it: a new
// test first (its defaults taken), then File > Retrieve Existing Test;
// returns the main window once its caption names the file (without its
// extension).
drive::Window ReopenTestFile(drive::Program& program, const std::wstring& path);
// A test file opened as a technician opens one: File > Retrieve Existing
// Test, the file chosen; returns the main window once its caption names the
// file (without its extension).
drive::Window OpenTestFile(drive::Program& program, const std::wstring& path);
// A copy of a test file of the source tree (FixturePath, under tests/) in
// folder, named as the original; returns the copy's path.
std::wstring CopyFixture(const std::wstring& underTests, const std::wstring& folder);
// That copy opened with OpenTestFile, so that what the program writes
// never reaches the source tree; returns the copy's path.
std::wstring OpenFixtureCopy(drive::Program& program, const std::wstring& underTests, const std::wstring& folder);

// The gauge simulator (tools/GaugeSimulator.cpp) on the far end of a pair
// of joined COM ports: the gauge pair of tools/scan-ports (started by CTest
// with the serial pairs), COM221 for the simulator and COM211 for the
// program. The far end is hidden from the program once the simulator has it
// open, as a gauge's end of the cable is no port of the computer: a device
// scan opens every port it finds at once (and Wine opens ports shared), so a
// scan that opened the simulator's end would take the bytes meant for it.
// The ports the serial pairs join (COM201 to COM202 ...) cannot serve here:
// one end of them cannot be hidden without the other.
class SimulatedGauge {
public:
    // The pairs of tools/scan-ports: COM211 to COM221, COM212 to COM222,
    // COM214 to COM224 (the program's end first).
    static constexpr int kPairs = 3;
    static constexpr int kProgramPorts[kPairs] = {211, 212, 214};
    static constexpr int kSimulatorPorts[kPairs] = {221, 222, 224};
    static constexpr int kProgramPort = kProgramPorts[0];
    static constexpr int kSimulatorPort = kSimulatorPorts[0];

    // A serial gauge (a data-acquisition box when the first control line is
    // "box 2" or "box 8") on the given pair.
    explicit SimulatedGauge(const std::vector<std::string>& controlLines, int pair = 0);
    // A network gauge ("rq80" or "rq40") on loopback, announcing itself.
    SimulatedGauge(const std::string& networkModel, int tcpPort, const std::vector<std::string>& controlLines);
    ~SimulatedGauge();
    SimulatedGauge(const SimulatedGauge&) = delete;
    SimulatedGauge& operator=(const SimulatedGauge&) = delete;

    // A control line and the simulator's answer to it ("ok ..." or
    // "error ...").
    std::string Command(const std::string& line);
    // The same, failing unless the answer begins "ok".
    std::string Require(const std::string& line);
    // The fan speeds commanded since the last call, in order.
    std::vector<int> FanLog();
    // Every fan speed commanded since the start, in order.
    const std::vector<int>& AllFanCommands();
    int ProgramPort() const { return m_nProgramPort; }
    // The building pressure (channel 1) the plant has now.
    double Building();

private:
    void StartSimulator(const std::vector<std::wstring>& args, const std::vector<std::string>& controlLines,
                        const std::string& ready);

    drive::Program m_simulator;
    std::wstring m_scanFolder;
    bool m_programPortShown = false;
    int m_nProgramPort = 0;
    std::vector<int> m_fanCommands;
};

// The plant line of a building with the law Q = c·|p|^n behind the gauge,
// noise (Pa) on every reading.
std::string PlantLine(double c, double n, double noise, const char* direction);

// Each test: a fresh install, the program started and past its welcome
// panel as a person gets past it (a click), the main window shown; the
// program is killed at the end if still running.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program started again on what it kept (registry, data folder),
    // past its welcome panel; m_main is its main window.
    void StartProgramOnWhatItKept();
    // File > Exit, answering "No" to saving a changed test; returns once the
    // program has ended (cleanly: what it keeps is written on the way out).
    void EndProgram();

    drive::Program m_program;
    drive::Window m_main;
};

}  // namespace walkthrough
