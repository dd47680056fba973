#include "tests/walkthrough/Walkthrough.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "tests/support/QpdfCheck.h"

namespace walkthrough {

namespace {

constexpr const wchar_t* kMaker = L"Quillmar";
constexpr const wchar_t* kAppTitle = L"QARSEAL Vudadar 5.1";

// A path CTest hands over (a Linux path), as the programs see it.
std::wstring GivenPath(const wchar_t* variable)
{
    const wchar_t* value = _wgetenv(variable);
    if (value == nullptr || *value == L'\0')
        throw drive::Failure(std::wstring(variable) + L" is not set: run the walkthrough tests through ctest");
    return drive::WindowsPath(value);
}

std::wstring AppDataFolder()
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        throw drive::Failure(L"no application data folder");
    return path;
}

}  // namespace

std::wstring ProgramPath()
{
    return GivenPath(L"VUDADAR_PROGRAM");
}

std::wstring ProgramFolder()
{
    const std::wstring path = ProgramPath();
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring SimulatorPath()
{
    return GivenPath(L"VUDADAR_GAUGESIM");
}

std::wstring FittedName(const std::wstring& folder, const std::wstring& name, size_t nSuffix)
{
    // The folder, a backslash, the name, the suffix and the closing null.
    const size_t nRoom = folder.size() + 1 + nSuffix + 1 < MAX_PATH ? MAX_PATH - folder.size() - 1 - nSuffix - 1 : 0;
    if (name.size() <= nRoom)
        return name;
    wchar_t szHash[12] = {};
    swprintf(szHash, 12, L"~%08x", static_cast<unsigned>(std::hash<std::wstring>{}(name) & 0xffffffffu));
    const size_t nKept = nRoom > 9 ? nRoom - 9 : 0;
    return name.substr(0, nKept) + szHash;
}

// The longest name of a file a walkthrough keeps in its test's folder (its
// pictures are cut to fit by SaveScreen).
constexpr size_t kLongestFileName = 40;

std::wstring FreshFolder(const std::wstring& name)
{
    const std::wstring root = GivenPath(L"VUDADAR_WALKTHROUGH_DIR");
    const std::filesystem::path folder = std::filesystem::path(root) / FittedName(root, name, 1 + kLongestFileName);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error)
        throw drive::Failure(L"could not make the folder " + folder.wstring());
    return folder.wstring();
}

namespace {
// This run's folder in memory. Process numbers come from the prefix's Wine
// server, so a run in another prefix (the on-screen walkthroughs, or the
// walkthroughs of another build on the same machine) may have the same one:
// the run's own walkthrough folder, by name and by a hash of its whole
// path, tells them apart. Were they to share it, each would clear the
// other's simulator output, and a simulator would seem to answer nothing.
std::filesystem::path MemoryFolder()
{
    const std::filesystem::path given(GivenPath(L"VUDADAR_WALKTHROUGH_DIR"));
    wchar_t szHash[24] = {};
    swprintf(szHash, 24, L"%016llx",
             static_cast<unsigned long long>(std::hash<std::wstring>{}(given.lexically_normal().wstring())));
    return std::filesystem::path(L"Z:\\dev\\shm") /
           (L"vudadar-" + given.filename().wstring() + L"-" + szHash + L"-" + std::to_wstring(GetCurrentProcessId()));
}
}  // namespace

std::wstring LiveFolder(const std::wstring& name)
{
    // A write to the work disk can stall for half a second on the machines
    // the tests run on: a simulator writing there would answer the gauge's
    // commands past their time-out, and a run without a fault would lose its
    // gauge. Its live files go to memory where the system has it (Linux's
    // /dev/shm, reached through Wine's Z: drive).
    const std::filesystem::path memory(L"Z:\\dev\\shm");
    std::error_code error;
    if (!std::filesystem::is_directory(memory, error))
        return FreshFolder(name);
    const std::filesystem::path folder = MemoryFolder() / name;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error)
        return FreshFolder(name);
    return folder.wstring();
}

void RemoveLiveFolders()
{
    std::error_code error;
    std::filesystem::remove_all(MemoryFolder(), error);
}

std::wstring DataFolder()
{
    return AppDataFolder() + L"\\" + kMaker + L"\\" + kAppTitle;
}

void RemoveProgramState()
{
    const std::wstring key = std::wstring(L"Software\\") + kMaker;
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw drive::Failure(L"could not remove HKCU\\" + key + L" (error " + std::to_wstring(status) + L")");
    const std::filesystem::path folder = std::filesystem::path(AppDataFolder()) / kMaker;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error || std::filesystem::exists(folder))
        throw drive::Failure(L"could not remove " + folder.wstring());
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ReadTestFile(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xFE)
        return std::wstring();
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

namespace {
// Shows or hides a group of ports of tools/scan-ports: its folder is
// renamed, which Wine can do (it cannot rename a link to a terminal).
bool ShowPortGroup(const std::wstring& scanFolder, const std::wstring& group, bool show)
{
    const std::wstring shown = scanFolder + L"\\" + group;
    const std::wstring hidden = shown + L".off";
    return show ? MoveFileW(hidden.c_str(), shown.c_str()) != FALSE : MoveFileW(shown.c_str(), hidden.c_str()) != FALSE;
}
}  // namespace

SimulatedGauge::SimulatedGauge(const std::vector<std::string>& controlLines, int pair)
    : m_scanFolder(GivenPath(L"VUDADAR_SCAN_DIR"))
{
    if (pair < 0 || pair >= kPairs)
        throw drive::Failure(L"no port pair " + std::to_wstring(pair));
    m_nProgramPort = kProgramPorts[pair];
    const std::wstring port = std::to_wstring(kSimulatorPorts[pair]);
    // The far ends show only while the simulator opens its own.
    if (!ShowPortGroup(m_scanFolder, L"devices", true))
        throw drive::Failure(L"no port group " + m_scanFolder + L"\\devices.off: run the walkthrough tests through "
                             L"ctest (tools/scan-ports)");
    try {
        StartSimulator({port}, controlLines, "ready COM" + drive::Utf8(port));
    } catch (...) {
        ShowPortGroup(m_scanFolder, L"devices", false);
        throw;
    }
    ShowPortGroup(m_scanFolder, L"devices", false);
    // Another gauge may have shown the program's ends already.
    m_programPortShown = ShowPortGroup(m_scanFolder, L"rich", true);
    if (!m_programPortShown && !FileExists(m_scanFolder + L"\\rich"))
        throw drive::Failure(L"no port group " + m_scanFolder + L"\\rich.off");
}

SimulatedGauge::SimulatedGauge(const std::string& networkModel, int tcpPort,
                               const std::vector<std::string>& controlLines)
{
    StartSimulator({L"net", drive::Wide(networkModel), std::to_wstring(tcpPort)}, controlLines, "ready");
}

void SimulatedGauge::StartSimulator(const std::vector<std::wstring>& arguments,
                                    const std::vector<std::string>& controlLines, const std::string& ready)
{
    std::vector<std::wstring> args = arguments;
    for (const std::string& line : controlLines) {
        args.push_back(L"-c");
        args.push_back(drive::Wide(line));
    }
    const std::wstring folder = FreshFolder(L"gauge-" + arguments.back());
    drive::StartIo io;
    // The simulator runs until its input closes.
    io.inputPipe = true;
    io.outputFile = LiveFolder(L"gauge-" + arguments.back()) + L"\\gaugesim.out";
    m_simulator.Start(SimulatorPath(), args, folder, io);
    m_simulator.WaitOutput(ready);
    const std::string output = m_simulator.Output();
    if (output.find("error") != std::string::npos)
        throw drive::Failure(L"the simulator refused a control line: " + drive::Wide(output));
}

SimulatedGauge::~SimulatedGauge()
{
    m_simulator.Kill();
    if (m_programPortShown)
        ShowPortGroup(m_scanFolder, L"rich", false);
}

std::string SimulatedGauge::Command(const std::string& line)
{
    const size_t before = m_simulator.Output().size();
    m_simulator.WriteInput(line);
    std::string answer;
    drive::WaitUntil(
        [&] {
            const std::string output = m_simulator.Output();
            const size_t end = output.find('\n', before);
            if (end == std::string::npos)
                return false;
            answer = output.substr(before, end - before);
            if (!answer.empty() && answer.back() == '\r')
                answer.pop_back();
            return true;
        },
        L"the simulator's answer to " + drive::Wide(line), m_simulator.Timeout());
    return answer;
}

std::string SimulatedGauge::Require(const std::string& line)
{
    const std::string answer = Command(line);
    if (answer.rfind("ok", 0) != 0)
        throw drive::Failure(L"the simulator answered \"" + drive::Wide(answer) + L"\" to \"" + drive::Wide(line) +
                             L"\"");
    return answer;
}

std::vector<int> SimulatedGauge::FanLog()
{
    std::istringstream in(Require("fanlog").substr(2));
    std::vector<int> speeds;
    int speed = 0;
    while (in >> speed)
        speeds.push_back(speed);
    m_fanCommands.insert(m_fanCommands.end(), speeds.begin(), speeds.end());
    return speeds;
}

const std::vector<int>& SimulatedGauge::AllFanCommands()
{
    FanLog();
    return m_fanCommands;
}

double SimulatedGauge::Building()
{
    const std::string answer = Require("plant");
    const size_t at = answer.find("p1=");
    return at == std::string::npos ? 0.0 : std::stod(answer.substr(at + 3));
}

std::string PlantLine(double c, double n, double noise, const char* direction)
{
    std::ostringstream line;
    line << "plant on cb " << c << " nb " << n << " baseline 0 noise " << noise << " seed 11 flow 0.3 lag 0.5 dir "
         << direction;
    return line.str();
}

void ProgramTest::SetUp()
{
    RemoveProgramState();
    StartProgramOnWhatItKept();
}

void ProgramTest::StartProgramOnWhatItKept()
{
    m_program.Start(ProgramPath(), {}, ProgramFolder());
    // The welcome panel comes first and closes at the next second after a
    // click; on its own it would stay five seconds.
    const drive::Window panel = m_program.WaitWindow(drive::Match());
    if (GetMenu(panel.Handle()) == nullptr) {
        try {
            panel.Click();
        } catch (const drive::Failure&) {
            if (panel.IsVisible())
                throw;
        }
        panel.WaitGone();
    }
    m_main = m_program.WaitWindow(L"Test File Not Open");
}

void ProgramTest::EndProgram()
{
    m_program.Menu({L"File", L"Exit"});
    // A test that changed is offered for saving first: the question whether
    // to save, answered No. The windows go as the program ends, and a read
    // of one that has gone then fails.
    drive::WaitUntil(
        [&] {
            try {
                if (!m_program.IsRunning())
                    return true;
                for (const drive::Window& box : m_program.Windows(drive::Match::Class(L"#32770"))) {
                    const drive::Window no = box.Find(drive::Match::Title(L"No").AndClass(L"Button"));
                    if (!no || !box.IsEnabled() || box.StaticTexts().find(L"save") == std::wstring::npos)
                        continue;
                    no.Click();
                    box.WaitGone();
                    break;
                }
                return false;
            } catch (const drive::Failure&) {
                if (!m_program.IsRunning())
                    return true;
                throw;
            }
        },
        L"the program to end after File > Exit", drive::Ms(20000), [&] { return m_program.Listing(false); });
    if (m_program.WaitExit() != 0)
        throw drive::Failure(L"the program ended with a failure code after File > Exit");
}

void ProgramTest::TearDown()
{
    m_program.Kill();
}

std::string UnixPath(const std::wstring& windowsPath)
{
    std::wstring path = windowsPath;
    if (path.size() > 2 && (path[0] == L'Z' || path[0] == L'z') && path[1] == L':')
        path = path.substr(2);
    for (wchar_t& ch : path)
        if (ch == L'\\')
            ch = L'/';
    return drive::Utf8(path);
}

std::string PdfText(const std::wstring& pdf)
{
    const std::wstring out = pdf + L".txt";
    // Quoted: the build folder may lie in a folder whose name has a blank.
    std::wstring command = L"start.exe /unix /usr/bin/pdftotext -layout \"" + drive::Wide(UnixPath(pdf)) + L"\" \"" +
                           drive::Wide(UnixPath(out)) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        throw drive::Failure(L"cannot run " + command);
    ::WaitForSingleObject(pi.hProcess, 30000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    std::string text;
    drive::WaitUntil(
        [&] {
            std::ifstream in(std::filesystem::path(out), std::ios::binary);
            std::ostringstream read;
            read << in.rdbuf();
            const std::string now = read.str();
            if (now.empty() || now.back() != '\f' || now != text) {
                text = now;
                return false;
            }
            return true;
        },
        L"the text of " + pdf, drive::Ms(30000));
    CheckPdf(pdf);
    return text;
}

void CheckPdf(const std::wstring& pdf)
{
    const std::string problems = QpdfProblems(pdf);
    if (!problems.empty())
        throw drive::Failure(L"qpdf --check finds fault with " + pdf + L":\n" + drive::Wide(problems));
}

drive::Window ReopenTestFile(drive::Program& program, const std::wstring& path)
{
    program.Menu({L"File", L"New Test"});
    program.WaitWindow(L"Test Standard Selection").Click(IDOK);
    program.WaitWindow(L"Equipment Information").Click(IDOK);
    program.WaitWindow(L"Building Test Info");
    return OpenTestFile(program, path);
}

}  // namespace walkthrough
