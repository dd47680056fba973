// A prompt lives until it is answered: while a question, message or dialog
// of the program is up, a technician may still move the main window by its
// title bar, size it by its border or maximise it with its frame's button
// (the window manager does it, though the program keeps the main window
// from input). None of it answers the prompt or takes it away: it stays up,
// unanswered and in front on the display; a run behind it takes no step and
// the fan gets no command; after the answers the test is whole and the file
// holds what was typed. A move during a station, with no prompt up, leaves
// the station and its fan alone. The main window maximised with a dialog up
// is painted whole, and no dead picture of the dialog stays after it.
//
// Also the closing baseline's stop: Start Test clicked while the closing
// baseline is measured, after the last station, must not drop the measured
// stations without a word.
//
// The drags and clicks are the mouse's on the X display, through the window
// manager's frame, as a person's hand makes them. The test prints a table:
// what each drag did behind each prompt. An on-screen suite (see
// StackingWalkthroughs.cpp): it runs only in the CTest test
// walkthrough_onscreen.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/OnScreen.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"
#include "tools/DriverFrame.h"

using drive::FramePart;
using drive::Match;
using drive::Window;
using walkthrough::OneLine;

namespace {

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

std::wstring Joined(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    for (const std::wstring& part : parts)
        text += (text.empty() ? L"" : L"; ") + part;
    return text;
}

// Where the main window's frame stands; how far a drag of its title bar
// moves it, and a drag of its corner sizes it; every other drag goes back,
// so that the window stays on the screen at about its size.
constexpr int kLeft = 40;
constexpr int kTop = 40;
constexpr int kMoveX = 72;
constexpr int kMoveY = 48;
constexpr int kSizeX = 96;
constexpr int kSizeY = 64;

// What nothing is.
const wchar_t kNothing[] = L"nothing";

struct Row {
    std::wstring prompt;
    std::wstring drag;     // by the title bar
    std::wstring resize;   // by the bottom-right corner
    std::wstring after;    // the prompt as the display shows it then
};

// What the test screen says during a station: the fan driven to its target,
// or the station sampled.
bool StationStatus(const std::wstring& status)
{
    return status.rfind(L"Adjusting Fan for ", 0) == 0 || status == L"Sampling Data";
}

// How much of an area the display leaves unpainted: the pixels of its
// 16 x 16 cells that are wholly black (text and lines never fill one),
// outside the rectangles left out.
size_t UnpaintedPixels(const walkthrough::ScreenArea& area, const std::vector<RECT>& leftOut)
{
    constexpr int kCell = 16;
    size_t pixels = 0;
    for (int top = area.rect.top; top + kCell <= area.rect.bottom; top += kCell) {
        for (int left = area.rect.left; left + kCell <= area.rect.right; left += kCell) {
            const RECT cell{left, top, left + kCell, top + kCell};
            RECT both{};
            if (std::any_of(leftOut.begin(), leftOut.end(), [&](const RECT& r) { return IntersectRect(&both, &r, &cell); }))
                continue;
            bool black = true;
            for (int y = top; y < top + kCell && black; ++y)
                for (int x = left; x < left + kCell && black; ++x)
                    black = area.At(x, y) == 0;
            if (black)
                pixels += kCell * kCell;
        }
    }
    return pixels;
}

// How much of a dialog's picture the display still shows where the dialog
// stood: of the dialog's ink (its pixels of another colour than its
// background, the commonest), the share the display shows unchanged now.
double DialogInkShown(const walkthrough::ScreenArea& dialog, const walkthrough::ScreenArea& now)
{
    std::vector<std::uint32_t> sorted = dialog.pixels;
    std::sort(sorted.begin(), sorted.end());
    std::uint32_t background = 0;
    size_t best = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (j - i > best) {
            best = j - i;
            background = sorted[i];
        }
        i = j;
    }
    size_t ink = 0;
    size_t same = 0;
    for (int y = dialog.rect.top; y < dialog.rect.bottom; ++y) {
        for (int x = dialog.rect.left; x < dialog.rect.right; ++x) {
            if (dialog.At(x, y) == background || !now.Contains(x, y))
                continue;
            ++ink;
            if (now.At(x, y) == dialog.At(x, y))
                ++same;
        }
    }
    return ink == 0 ? 0.0 : static_cast<double>(same) / ink;
}

class MainWindowDragOnScreen : public walkthrough::OnScreenTest {
protected:
    void TearDown() override
    {
        PrintTable();
        OnScreenTest::TearDown();
    }

    // The program started; its main window, which a first start opens
    // maximised, restored by its frame's button to a size of its own, as a
    // window must be to be dragged, then dragged to the screen's top left
    // and sized by its corner to most of the screen: a dialog centred over
    // it leaves its title bar free to be taken.
    void StartAndRestore(std::unique_ptr<walkthrough::SimulatedGauge> gauge = nullptr)
    {
        Start(std::move(gauge));
        if (m_main.IsMaximized()) {
            drive::ClickFrameButton(m_main, L"maximize");
            drive::WaitUntil([&] { return !m_main.IsMaximized(); }, L"the main window restored",
                             drive::Ms(5000));
        }
        walkthrough::WaitPlaced(m_main);
        RECT r = m_main.Rect();
        drive::DragFrame(m_main, FramePart::kTitleBar, kLeft - r.left, kTop - r.top);
        walkthrough::WaitPlaced(m_main);
        r = m_main.Rect();
        const int width = GetSystemMetrics(SM_CXSCREEN) * 5 / 6;
        const int height = GetSystemMetrics(SM_CYSCREEN) * 5 / 6;
        drive::DragFrame(m_main, FramePart::kBottomRightCorner, width - (r.right - r.left), height - (r.bottom - r.top));
        walkthrough::WaitPlaced(m_main);
        m_emptyClient = walkthrough::StillPicture(m_main.ClientRect());
    }

    // One drag of the main window's frame with the prompt up, judged as the
    // technician sees it: the prompt still up, unanswered and in front, no
    // window opened, the test screen (when given) as it was, no fan command;
    // and the main window moved or sized, or the row shows nothing of the
    // program. Returns the table's cell.
    std::wstring DragBehind(const Window& prompt, FramePart part, const Window& screen, const std::wstring& name)
    {
        const bool bMove = part == FramePart::kTitleBar;
        int& count = bMove ? m_nMoves : m_nSizes;
        const int sign = count++ % 2 == 0 ? 1 : -1;
        // The corner is first dragged in (smaller), then out again.
        const int dx = bMove ? sign * kMoveX : -sign * kSizeX;
        const int dy = bMove ? sign * kMoveY : -sign * kSizeY;
        const walkthrough::TestScreenState was = screen ? walkthrough::ReadTestScreen(screen) : walkthrough::TestScreenState{};
        const std::set<HWND> before = ProgramDialogHandles();
        const RECT mainBefore = m_main.Rect();
        std::vector<std::wstring> effects;
        std::wstring done;
        try {
            done = drive::DragFrame(m_main, part, dx, dy);
        } catch (const drive::Failure& failure) {
            ADD_FAILURE() << "the drag behind " << drive::Utf8(name) << ": " << failure.what();
            walkthrough::SaveScreen(m_folder, name + L" - no drag");
            return L"- (no drag: " + OneLine(drive::Wide(failure.what())).substr(0, 60) + L")";
        }
        walkthrough::WaitPlaced(m_main);
        // The program's answer to the new place or size.
        Pause(600);
        effects = EffectsBehind(prompt, before, screen, was);
        const RECT mainAfter = m_main.Rect();
        const bool bDone = bMove ? mainAfter.left != mainBefore.left || mainAfter.top != mainBefore.top
                                 : mainAfter.right - mainAfter.left != mainBefore.right - mainBefore.left ||
                                       mainAfter.bottom - mainAfter.top != mainBefore.bottom - mainBefore.top;
        if (!bDone)
            effects.push_back(bMove ? L"the main window not moved" : L"the main window not sized");
        const std::wstring cell = effects.empty() ? std::wstring(kNothing) : Joined(effects);
        EXPECT_EQ(cell, kNothing) << (bMove ? "a drag of the title bar" : "a drag of the corner") << " behind "
                                  << drive::Utf8(name) << " (" << drive::Utf8(done) << ")";
        return cell;
    }

    // A drag of the main window by its title bar and one by its corner
    // behind the prompt, each judged; then the prompt as the display shows
    // it. Returns whether the prompt is still up.
    bool Behind(const Window& prompt, const std::wstring& name, const Window& screen = {})
    {
        Row row;
        row.prompt = name;
        walkthrough::WaitPlaced(prompt);
        const walkthrough::ScreenArea first = walkthrough::StillPicture(prompt.ClientRect());
        if (m_gauge != nullptr)
            m_gauge->FanLog();
        row.drag = DragBehind(prompt, FramePart::kTitleBar, screen, name);
        row.resize = prompt.Exists() ? DragBehind(prompt, FramePart::kBottomRightCorner, screen, name) : L"-";
        const std::wstring picture = LookAt(prompt, first, screen);
        EXPECT_TRUE(picture.empty()) << "what the display shows of " << drive::Utf8(name)
                                     << " after the drags: " << drive::Utf8(picture);
        row.after = picture.empty() ? std::wstring(L"shown whole") : picture;
        walkthrough::SaveScreen(m_folder, name + L" - after the drags");
        m_rows.push_back(row);
        BringBack(prompt);
        return prompt.Exists() && prompt.IsVisible();
    }

    void PrintTable() const
    {
        if (m_rows.empty())
            return;
        std::wostringstream table;
        table << L"[ table ] a drag of the main window by its title bar and one by its bottom-right corner (real "
                 L"pointer drags on the display, through the window manager's frame) behind each prompt: what each "
                 L"did\n";
        table << std::left << L"[ table ] " << std::setw(70) << L"prompt" << L" | " << std::setw(24)
              << L"drag (title bar)" << L" | " << std::setw(24) << L"resize (corner)" << L" | the prompt after them\n";
        for (const Row& row : m_rows)
            table << L"[ table ] " << std::setw(70) << row.prompt << L" | " << std::setw(24) << row.drag << L" | "
                  << std::setw(24) << row.resize << L" | " << row.after << L"\n";
        std::cout << drive::Utf8(table.str()) << std::flush;
    }

    // A row of the table for what is no drag behind a prompt.
    void Note(const std::wstring& what, const std::wstring& drag, const std::wstring& resize, const std::wstring& after)
    {
        m_rows.push_back(Row{what, drag, resize, after});
    }

    // The name of a prompt in the table: the run or step, and the prompt.
    std::wstring NameOf(const std::wstring& step, const Window& prompt) const
    {
        std::wstring name = step + L": " + walkthrough::PromptName(prompt);
        if (name.size() > 70)
            name = name.substr(0, 67) + L"...";
        return name;
    }

    // A new test up to its building page, the building's name typed there:
    // an edited test, which the program offers to save.
    Window EditedNewTest(const std::wstring& building)
    {
        m_program.Menu({L"File", L"New Test"});
        const Window standard = m_program.WaitWindow(L"Test Standard Selection");
        standard.Click(IDOK);
        standard.WaitGone();
        const Window equipment = m_program.WaitWindow(L"Equipment Information");
        equipment.Click(IDOK);
        equipment.WaitGone();
        return TypeBuildingName(BuildingPage(), building);
    }

    // The building page, once the program has settled it: the layout that
    // drags asked for behind a prompt follows its answer, and makes the
    // pages again.
    Window BuildingPage() const
    {
        Window page;
        drive::WaitUntil(
            [&] {
                const Window now = m_program.WaitWindow(Match::Title(L"Building Test Info"));
                const bool bSame = now == page;
                page = now;
                if (!bSame)
                    Pause(500);
                return bSame;
            },
            L"the building page settled", drive::Ms(10000));
        return page;
    }

    static Window TypeBuildingName(const Window& page, const std::wstring& building)
    {
        page.Child(IDC_BLDG_NAME).Type(building);
        // Out of the field, as a technician moves on to the next one.
        page.Child(IDC_BLDG_TECHNICIAN).Click();
        return page;
    }

    // The save question that a command asks of the edited test.
    drive::Message SaveQuestionOf(const std::vector<std::wstring>& command)
    {
        m_program.Menu(command);
        return m_program.WaitMessage(L"Do you wish to save");
    }

    // A button clicked with the real pointer, at its centre, on whatever the
    // display shows there (a person clicks what the display shows in front).
    static void ClickWithThePointer(const Window& button)
    {
        const RECT r = button.Rect();
        drive::ClickOnDisplay(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    // The main window maximised or restored by its frame's button (a real
    // click); returns once the program has it so (false when it has not
    // within 5 s) and it has settled.
    bool ToggleMaximised(bool maximised)
    {
        try {
            drive::ClickFrameButton(m_main, L"maximize");
        } catch (const drive::Failure&) {
            walkthrough::SaveScreen(m_folder, L"no maximise button to click");
            throw;
        }
        bool bDone = true;
        try {
            drive::WaitUntil([&] { return m_main.IsMaximized() == maximised; },
                             maximised ? L"the main window maximised" : L"the main window restored", drive::Ms(5000));
        } catch (const drive::Failure&) {
            bDone = false;
        }
        walkthrough::WaitPlaced(m_main);
        Pause(600);
        return bDone;
    }

    // What the main window's client area shows that it should not: an
    // unpainted area (outside the rectangles left out), and where a closed
    // dialog stood, its dead picture. Empty when neither.
    std::wstring FaultsInTheClient(const walkthrough::ScreenArea& shown, const std::vector<RECT>& leftOut,
                                   const walkthrough::ScreenArea* closedDialog = nullptr) const
    {
        std::vector<std::wstring> faults;
        const size_t unpainted = UnpaintedPixels(shown, leftOut);
        if (unpainted > 0)
            faults.push_back(std::to_wstring(unpainted) + L" pixels unpainted (black)");
        if (closedDialog != nullptr) {
            const double ink = DialogInkShown(*closedDialog, shown);
            if (ink >= 0.5)
                faults.push_back(std::to_wstring(static_cast<int>(100.0 * ink + 0.5)) +
                                 L"% of the closed dialog's picture still shown");
        }
        return Joined(faults);
    }

    // The test screen of an ISO 9972 test with the program's defaults, live
    // on the README's building; the technician leaves the open fan and
    // measures 20 °C inside and out.
    void IsoScreen()
    {
        StartAndRestore(std::make_unique<walkthrough::SimulatedGauge>(
            std::vector<std::string>{walkthrough::kOpenFanPlant}));
        walkthrough::NewTestChoices choices;
        choices.standard = L"ISO 9972-15";
        choices.fan = L"Type S (230V)";
        m_technician.NewTest(choices);
        m_technician.ConnectGauge(false, m_gauge->ProgramPort());
        m_screen = m_technician.OpenTestScreen();
        m_technician.WaitLive(m_screen);
        m_technician.ring = 0;
        m_technician.environment.outdoorC = 20.0;
    }

    // A pause of the run (a station slow to settle on a busy machine): the
    // technician goes on with the test.
    static bool ProceedFromAPause(const Window& prompt)
    {
        if (prompt.Text() != L"Test Pause")
            return false;
        prompt.Click(IDC_PAUSE_PROCEED);
        prompt.WaitGone();
        return true;
    }

    // A drag of the main window by its title bar during a station, no
    // prompt up: the screen stays the one it was, nothing opens, the fan
    // takes no command of the drag (no stop), and the station goes on.
    void DragDuringAStation()
    {
        const std::wstring status = m_screen.Child(IDC_TG_STATUS).Text();
        const std::wstring name = L"ISO: a station, no prompt up (" + status + L")";
        const std::set<HWND> before = ProgramDialogHandles();
        const RECT mainBefore = m_main.Rect();
        m_nStationMark = m_gauge->AllFanCommands().size();
        std::wstring done;
        try {
            done = drive::DragFrame(m_main, FramePart::kTitleBar, kMoveX, kMoveY);
        } catch (const drive::Failure& failure) {
            ADD_FAILURE() << "the drag during a station: " << failure.what();
            return;
        }
        walkthrough::WaitPlaced(m_main);
        Pause(600);
        std::vector<std::wstring> effects;
        if (!m_screen.Exists())
            effects.push_back(L"the screen gone");
        for (const Window& w : ProgramDialogs())
            if (before.count(w.Handle()) == 0)
                effects.push_back(L"opened '" + walkthrough::PromptName(w) + L"'");
        const std::vector<int>& fan = m_gauge->AllFanCommands();
        std::wstring stops;
        for (size_t i = m_nStationMark; i < fan.size(); ++i)
            if (fan[i] <= walkthrough::kSerialFanOff)
                stops += L" " + std::to_wstring(fan[i]);
        if (!stops.empty())
            effects.push_back(L"fan" + stops);
        if (m_screen.Exists()) {
            const std::wstring now = m_screen.Child(IDC_TG_STATUS).Text();
            if (!StationStatus(now))
                effects.push_back(L"status '" + status + L"' > '" + now + L"'");
        }
        const RECT mainAfter = m_main.Rect();
        if (mainAfter.left == mainBefore.left && mainAfter.top == mainBefore.top)
            effects.push_back(L"the main window not moved");
        const std::wstring cell = effects.empty() ? std::wstring(kNothing) : Joined(effects);
        EXPECT_EQ(cell, kNothing) << "a drag of the title bar during a station (" << drive::Utf8(done) << ")";
        walkthrough::SaveScreen(m_folder, L"a station - after the drag");
        Note(name, cell, L"-", m_screen.Exists() ? L"status '" + m_screen.Child(IDC_TG_STATUS).Text() + L"'" : L"-");
    }

    // The fan from the drag during a station to the closing baseline's
    // cover message: driven, never stopped.
    void ExpectTheStationsWentOn()
    {
        const std::vector<int>& fan = m_gauge->AllFanCommands();
        ASSERT_NE(m_nStationMark, kNever) << "no station was met with the fan running";
        ASSERT_NE(m_nClosingCover, kNever) << "no closing baseline's cover message";
        std::ostringstream log;
        for (int speed : fan)
            log << ' ' << speed;
        EXPECT_LT(m_nStationMark, m_nClosingCover);
        // (The run stops the fan itself before it asks to cover the inlet.)
        size_t end = std::min(m_nClosingCover, fan.size());
        while (end > m_nStationMark && fan[end - 1] <= walkthrough::kSerialFanOff)
            --end;
        for (size_t i = m_nStationMark; i < end; ++i)
            EXPECT_GT(fan[i], walkthrough::kSerialFanOff)
                << "fan command " << i << " between the drag and the closing baseline; fan log:" << log.str();
        EXPECT_EQ(fan.back(), walkthrough::kSerialFanOff) << "fan log:" << log.str();
    }

    static constexpr size_t kNever = static_cast<size_t>(-1);
    size_t m_nStationMark = kNever;
    size_t m_nClosingCover = kNever;
    bool m_bPromptLost = false;
    Window m_screen;
    int m_nMoves = 0;
    int m_nSizes = 0;
    std::vector<Row> m_rows;
};

}  // namespace

// Behind the save question of File > New Test, File > Retrieve Existing
// Test and File > Exit, each with an edited test: a drag and a resize of
// the main window, and the question still asks. Answered Yes, each saves
// the test as it was typed (the file dialog comes: the answer taken was the
// technician's, not the drag's), then goes on. A question gone with the
// drags is recorded and the walk goes on where the program went.
TEST_F(MainWindowDragOnScreen, BehindTheSaveQuestions)
{
    StartAndRestore();
    const std::wstring first = m_folder + L"\\first.bld";
    const std::wstring second = m_folder + L"\\second.bld";
    // (The program first makes the file empty, as a trial that it may write
    // there, and then puts the written file in its place.)
    auto savedBuilding = [](const std::wstring& path) {
        std::wstring text;
        try {
            drive::WaitUntil([&] { return !(text = walkthrough::ReadTestFile(path)).empty(); }, L"the saved file " + path,
                             drive::Ms(10000));
        } catch (const drive::Failure&) {
        }
        return walkthrough::FileValue(text, L"Building:");
    };

    // New Test.
    EditedNewTest(L"Drag House One");
    drive::Message question = SaveQuestionOf({L"File", L"New Test"});
    const std::wstring asked = OneLine(question.text);
    if (Behind(question.window, L"New Test: " + asked)) {
        question.Answer(L"Yes");
        m_program.ChooseFile(first);
        EXPECT_EQ(savedBuilding(first), L"Drag House One");
    }
    // New Test goes on.
    m_program.WaitWindow(L"Test Standard Selection").Click(IDOK);
    m_program.WaitWindow(L"Equipment Information").Click(IDOK);
    TypeBuildingName(BuildingPage(), L"Drag House Two");

    // Retrieve Existing Test: saved first, then the file dialog to open a
    // test, in which the technician takes the file just saved.
    question = SaveQuestionOf({L"File", L"Retrieve Existing Test"});
    if (Behind(question.window, L"Retrieve: " + asked)) {
        question.Answer(L"Yes");
        m_program.ChooseFile(second);
        EXPECT_EQ(savedBuilding(second), L"Drag House Two");
        m_program.ChooseFile(second);
        m_program.WaitWindow(Match::TitleContains(L"second - "));
    } else {
        // (Gone as No: the file dialog to open a test came at once.)
        m_program.WaitDialog().Click(IDCANCEL);
        m_technician.SaveTest(second);
    }

    // Exit, the test edited again: saved (the file dialog offers its
    // name), then the program ends.
    // (An opened test shows its building page; Goto would make it again.)
    if (!m_program.Find(Match::Title(L"Building Test Info")))
        m_program.Menu({L"Goto", L"Building Test Info"});
    TypeBuildingName(BuildingPage(), L"Drag House Three");
    question = SaveQuestionOf({L"File", L"Exit"});
    if (Behind(question.window, L"Exit: " + asked)) {
        question.Answer(L"Yes");
        m_program.ChooseFile(second);
    }
    m_program.WaitExit(drive::Ms(20000));
    EXPECT_EQ(savedBuilding(second), L"Drag House Three") << "the edit was not saved on the way out";
}

// Behind Units Selection (Options): a drag and a resize, then Cancel; again,
// then meters chosen and OK, which the building page then shows. Then the
// main window maximised by its frame's button with the dialog up: the
// dialog stays up and in front, the main window is painted whole; Cancel,
// and no picture of the dialog stays behind; restored.
TEST_F(MainWindowDragOnScreen, BehindAnOptionsDialogAndAMaximise)
{
    StartAndRestore();
    EditedNewTest(L"Drag House");
    // (The page as it stands now: one the program made again is another window.)
    const auto page = [&] { return m_program.WaitWindow(Match::Title(L"Building Test Info")); };
    const auto volumeLabel = [&] { return page().Child(IDC_BLDG_VOLUME_LABEL).Text(); };
    EXPECT_FALSE(Contains(volumeLabel(), L"m³")) << drive::Utf8(volumeLabel());
    for (const int answer : {IDCANCEL, IDOK}) {
        m_program.Menu({L"Options", L"Units Selection"});
        const Window units = m_program.WaitWindow(Match::Title(L"Units Selection"));
        const std::wstring name =
            answer == IDOK ? L"Options: Units Selection, then OK" : L"Options: Units Selection, then Cancel";
        if (!Behind(units, name))
            continue;
        if (answer == IDOK)
            units.Child(IDC_UNITS_BUILDING_M).SetChecked(true);
        ClickWithThePointer(units.Child(answer));
        units.WaitGone();
        // (Units taken are shown by the pages made again.)
        Pause(700);
        ExpectPageInFront(page(), name);
    }
    EXPECT_TRUE(Contains(volumeLabel(), L"m³")) << "Units Selection's OK did not take meters: "
                                                << drive::Utf8(volumeLabel());

    m_program.Menu({L"Options", L"Units Selection"});
    const Window units = m_program.WaitWindow(Match::Title(L"Units Selection"));
    walkthrough::WaitPlaced(units);
    const std::set<HWND> before = ProgramDialogHandles();
    const bool bMaximised = ToggleMaximised(true);
    std::vector<std::wstring> effects = EffectsBehind(units, before);
    if (!bMaximised)
        effects.push_back(L"the main window not maximised");
    walkthrough::SaveScreen(m_folder, L"maximised with Units Selection up");
    RECT dialogArea = units.Exists() ? units.Rect() : RECT{};
    // (The frame the window manager draws around the dialog.)
    InflateRect(&dialogArea, 8, 8);
    dialogArea.top -= GetSystemMetrics(SM_CYCAPTION);
    // The maximised frame fills the screen below its title bar: what of it
    // the program does not paint shows black (the display's own ground).
    const RECT client{0, GetSystemMetrics(SM_CYCAPTION) + 8, GetSystemMetrics(SM_CXSCREEN),
                      GetSystemMetrics(SM_CYSCREEN)};
    const std::wstring maximised = FaultsInTheClient(walkthrough::StillPicture(client), {dialogArea});
    if (!maximised.empty())
        effects.push_back(maximised);
    const std::wstring whileUp = effects.empty() ? std::wstring(kNothing) : Joined(effects);
    EXPECT_EQ(whileUp, kNothing) << "the main window maximised with Units Selection up";

    std::wstring afterCancel = L"-";
    if (units.Exists()) {
        const walkthrough::ScreenArea dialog = walkthrough::StillPicture(units.ClientRect());
        ClickWithThePointer(units.Child(IDCANCEL));
        units.WaitGone();
        Pause(600);
        walkthrough::SaveScreen(m_folder, L"maximised, Units Selection cancelled");
        afterCancel = FaultsInTheClient(walkthrough::StillPicture(client), {}, &dialog);
        EXPECT_TRUE(afterCancel.empty()) << "the maximised main window after Cancel: " << drive::Utf8(afterCancel);
        afterCancel = L"after Cancel: " + (afterCancel.empty() ? std::wstring(L"painted whole") : afterCancel);
    }
    Note(L"Options: Units Selection, the frame's maximise", whileUp, L"-", afterCancel);
    ToggleMaximised(false);
    ExpectPageInFront(page(), L"restored after the maximise");
}

// A whole automatic run with the program's defaults (ISO 9972, the open
// fan) on the README's building: behind every prompt a drag and a resize of
// the main window; during a station, with no prompt up, a drag. The run
// ends whole, with the building's C and n.
TEST_F(MainWindowDragOnScreen, BehindEveryPromptOfAWholeRun)
{
    IsoScreen();
    m_gauge->FanLog();
    m_technician.onDialog = [&](const Window& prompt) {
        // A message without buttons closes itself.
        if (!prompt.Find(Match::Class(L"Button")) || ProceedFromAPause(prompt))
            return false;
        if (Contains(prompt.StaticTexts(), L"ending building") && m_nClosingCover == kNever)
            m_nClosingCover = m_gauge->AllFanCommands().size();
        // Once a prompt has gone with the drags the run is no longer the
        // one it was: the rest is answered without them (a prompt asked
        // again would be met again, without end).
        if (m_bPromptLost)
            return false;
        m_bPromptLost = !Behind(prompt, NameOf(L"ISO", prompt), m_screen);
        return m_bPromptLost;
    };
    const auto onTick = [&] {
        if (m_nStationMark != kNever || !m_screen.Exists())
            return;
        const std::vector<int>& fan = m_gauge->AllFanCommands();
        if (StationStatus(m_screen.Child(IDC_TG_STATUS).Text()) && !fan.empty() &&
            fan.back() > walkthrough::kSerialFanOff)
            DragDuringAStation();
    };
    const auto began = std::chrono::steady_clock::now();
    try {
        m_technician.RunTest(m_screen, onTick);
    } catch (const drive::Failure& failure) {
        // The layout the drags asked for is done once nothing holds the
        // pages: after the run's last answer the screen may be made again,
        // as it shows itself (never while the run goes on: each row above
        // holds "the screen gone" against that).
        const Window was = m_screen;
        Pause(500);
        m_screen = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
        if (m_screen == was)
            ADD_FAILURE() << failure.what();
        else
            Note(L"ISO: after the run's last answer", L"the test screen made again", L"-", L"-");
        drive::WaitUntil([&] { return m_screen.Child(IDC_TG_STATUS).Text() == L"Idle - Monitoring"; },
                         L"the run over on the screen made again", drive::Ms(20000));
    }
    m_technician.onDialog = nullptr;
    std::printf("[ INFO ] the run with its drags took %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    for (const wchar_t* prompt : {L"Cover fan inlet to measure starting", L"Baseline (Pa)", L"Remove fan inlet cover",
                                  L"Cover fan inlet to measure ending"}) {
        EXPECT_TRUE(std::any_of(m_technician.messages.begin(), m_technician.messages.end(),
                                [&](const std::wstring& m) { return Contains(OneLine(m), prompt); }))
            << "not asked: " << drive::Utf8(prompt) << "; asked:\n" << drive::Utf8(m_technician.PromptsText());
    }
    EXPECT_TRUE(std::any_of(m_technician.prompts.begin(), m_technician.prompts.end(),
                            [](const std::wstring& p) { return Contains(p, L"Designate Installed Flow Ring"); }))
        << "asked:\n" << drive::Utf8(m_technician.PromptsText());
    ASSERT_TRUE(m_screen.Exists()) << "the test screen is gone";
    EXPECT_EQ(m_screen.Child(IDC_TG_STATUS).Text(), L"Idle - Monitoring");
    EXPECT_EQ(m_screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1") << "asked:\n"
                                                                   << drive::Utf8(m_technician.PromptsText());
    ExpectTheStationsWentOn();
    if (HasFailure())
        walkthrough::SaveScreen(m_folder, L"after the run");

    const std::wstring text = walkthrough::ReadTestFile(SaveAs(L"iso-dragged.bld"));
    ASSERT_FALSE(text.empty());
    ExpectOpenFanBuilding(text, ExpectOneWholeTest(text));
}

// The closing baseline's stop: after the last station and OK to the
// closing cover message, Start Test (so its caption reads then) clicked
// with the pointer while the closing baseline is measured; whatever it
// asks answered Yes. The measured stations are kept, or the technician was
// told before choosing that they would be dropped; the saved file shows
// which.
TEST_F(MainWindowDragOnScreen, AStopDuringTheClosingBaseline)
{
    IsoScreen();
    m_technician.answers[L"This will end testing"] = L"Yes";
    m_technician.answers[L"retain"] = L"Yes";
    m_technician.onDialog = ProceedFromAPause;
    std::wstring clicked;
    std::wstring statusAtClick;
    std::wstring captionAtClick;
    size_t nAskedBefore = 0;
    m_technician.onPromptClosed = [&](const std::wstring&) {
        if (!clicked.empty() || m_technician.messages.empty() ||
            !Contains(m_technician.messages.back(), L"ending building"))
            return;
        const Window status = m_screen.Child(IDC_TG_STATUS);
        const Window start = m_screen.Child(IDC_TG_START);
        try {
            drive::WaitUntil([&] { return status.Text() == L"Measuring Baseline Pressure"; },
                             L"the closing baseline measured", drive::Ms(3000));
        } catch (const drive::Failure&) {
        }
        walkthrough::WaitPlaced(m_screen);
        statusAtClick = status.Text();
        captionAtClick = start.Text();
        nAskedBefore = m_technician.messages.size();
        const RECT r = start.Rect();
        clicked = drive::ClickOnDisplay(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    // The stations the run measured, as the status line named their targets.
    std::set<std::wstring> targets;
    const auto onTick = [&] {
        if (!m_screen.Exists())
            return;
        const std::wstring status = m_screen.Child(IDC_TG_STATUS).Text();
        if (status.rfind(L"Adjusting Fan for ", 0) == 0)
            targets.insert(status);
    };
    try {
        m_technician.RunTest(m_screen, onTick);
    } catch (const drive::Failure& failure) {
        ADD_FAILURE() << failure.what();
    }
    m_technician.onPromptClosed = nullptr;
    ASSERT_FALSE(clicked.empty()) << "the closing baseline never came; asked:\n"
                                  << drive::Utf8(m_technician.PromptsText());
    EXPECT_EQ(statusAtClick, L"Measuring Baseline Pressure");
    EXPECT_EQ(captionAtClick, L"Start Test");
    std::vector<std::wstring> asked;
    for (size_t i = nAskedBefore; i < m_technician.messages.size(); ++i)
        asked.push_back(L"'" + OneLine(m_technician.messages[i]) + L"' Yes");
    // Told before the choice that the stations go: a question that says so.
    const bool bTold = std::any_of(asked.begin(), asked.end(), [](const std::wstring& question) {
        for (const wchar_t* word : {L"drop", L"discard", L"lost", L"lose", L"delete", L"not be kept"})
            if (Contains(question, word))
                return true;
        return false;
    });
    const std::wstring completed = m_screen.Child(IDC_TG_COMPLETED_TESTS).Text();
    walkthrough::SaveScreen(m_folder, L"after the stop during the closing baseline");

    const std::wstring text = walkthrough::ReadTestFile(SaveAs(L"iso-stopped.bld"));
    ASSERT_FALSE(text.empty());
    size_t nStations = 0;
    for (const walkthrough::SavedPoint& point : walkthrough::SavedPoints(text, L"D_"))
        nStations += point.ring >= 0 ? 1 : 0;
    const std::wstring kept = std::to_wstring(nStations) + L" stations in the file, Completed Tests " + completed;
    Note(L"ISO: closing baseline, '" + captionAtClick + L"' clicked (" + statusAtClick + L")",
         asked.empty() ? L"nothing asked" : Joined(asked), L"-", kept);
    std::printf("[ INFO ] the stop during the closing baseline: %s; asked: %s\n", drive::Utf8(kept).c_str(),
                drive::Utf8(Joined(asked)).c_str());
    ASSERT_GE(targets.size(), 5u) << "the run measured too few stations to tell";
    EXPECT_TRUE(nStations >= targets.size() || bTold)
        << "the " << targets.size() << " measured stations were dropped without a word: " << drive::Utf8(kept)
        << "; asked: " << drive::Utf8(Joined(asked));
    if (nStations > 0) {
        EXPECT_EQ(walkthrough::FileValue(text, L"D_Completed_Tests:"), L"1") << drive::Utf8(text);
        EXPECT_EQ(completed, L"1");
    }
}
