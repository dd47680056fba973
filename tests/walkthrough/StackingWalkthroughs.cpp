// Pages stay in front: while a dialog, message box or menu is open over a
// page the page stays above the main window, and after it the page (or the
// test screen) is still the program's topmost window and the display shows
// it, not the main window's empty client. A print preview, which fills the
// main window, sends the pages aside and brings them back when it closes.
//
// These run on a real display. A test suite whose name ends in "OnScreen"
// (PagesOnScreen here) runs only in the CTest test walkthrough_onscreen:
// the same walkthrough_tests program under Xvfb with a window manager, in a
// Wine prefix with the X11 driver made as scripts/run makes it, where the
// windows' stacking follows the display's and screenshots have pixels; the
// null-driver run (the test walkthrough) leaves such suites out. Name a new
// suite so when it judges what the display shows or needs Wine's X11
// driver, and keep it short: it runs alone on the display.
#include <windows.h>

#include <dlgs.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/OnScreen.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;

namespace {

using walkthrough::SaveScreen;

class PagesOnScreen : public walkthrough::OnScreenTest {
protected:
    // One action that opens a dialog, message or menu from the page, and
    // the way the technician closes it.
    struct Trigger {
        std::wstring name;
        std::function<void()> open;   // returns once it is open
        std::function<void()> close;  // returns once it has gone
        // While it is open the page stays above the main window, under it
        // (a print preview, which fills the main window, sends it away).
        bool pageUnderneath = true;
    };

    // The page is the window of its title: one the program builds anew
    // (as the end of a print preview does) counts as the same page.
    void CheckTriggers(const Window& page, const std::vector<Trigger>& triggers)
    {
        const std::wstring title = page.Text();
        ExpectPageInFront(page, L"the page opened");
        Window now = page;
        for (const Trigger& trigger : triggers) {
            trigger.open();
            if (::testing::Test::HasFatalFailure())
                return;
            if (trigger.pageUnderneath) {
                // Not an empty main window under the dialog or menu.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                while (!m_program.IsAbove(now, m_main) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                EXPECT_TRUE(m_program.IsAbove(now, m_main))
                    << "while " << drive::Utf8(trigger.name) << " is open; topmost first:\n"
                    << drive::Utf8(m_program.Listing(false));
            }
            SaveScreen(m_folder, trigger.name + L" - open");
            trigger.close();
            if (::testing::Test::HasFatalFailure())
                return;
            now = m_program.WaitWindow(Match::Title(title));
            ExpectPageInFront(now, trigger.name);
        }
    }

    // A dialog opened by clicking a control of the page, closed by a
    // button of it.
    Trigger DialogOf(const Window& page, int control, const std::wstring& title, const std::wstring& closeWith)
    {
        auto dialog = std::make_shared<Window>();
        return Trigger{title + L" > " + closeWith,
                       [this, page, control, title, dialog] {
                           page.Click(control);
                           *dialog = m_program.WaitWindow(Match::TitleContains(title).AndClass(L"#32770"));
                           m_main.WaitEnabled(false);
                       },
                       [dialog, closeWith] {
                           dialog->Child(closeWith).Click();
                           dialog->WaitGone();
                       }};
    }

    // The page's help panel (its title is the topic's), closed by Exit Help.
    Trigger HelpOf(const Window& page, int helpButton)
    {
        auto panel = std::make_shared<Window>();
        return Trigger{L"Help > Exit Help",
                       [this, page, helpButton, panel] {
                           page.Click(helpButton);
                           drive::WaitUntil(
                               [&] {
                                   for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
                                       if (w.Find(Match::Id(IDC_HELP_TEXT))) {
                                           *panel = w;
                                           return true;
                                       }
                                   return false;
                               },
                               L"the help panel", drive::Ms(10000), [this] { return m_program.Listing(false); });
                       },
                       [panel] {
                           panel->Child(L"Exit Help").Click();
                           panel->WaitGone();
                       }};
    }

    // A dialog opened from the main menu, closed by a button of it.
    Trigger MenuDialog(const std::vector<std::wstring>& path, const std::wstring& title, const std::wstring& closeWith)
    {
        auto dialog = std::make_shared<Window>();
        return Trigger{path.back() + L" > " + closeWith,
                       [this, path, title, dialog] {
                           m_program.Menu(path);
                           *dialog = m_program.WaitWindow(Match::TitleContains(title).AndClass(L"#32770"));
                           m_main.WaitEnabled(false);
                       },
                       [dialog, closeWith] {
                           dialog->Child(closeWith).Click();
                           dialog->WaitGone();
                       }};
    }

    // The common file dialog of a menu command, cancelled.
    Trigger FileDialogCancelled(const std::vector<std::wstring>& path)
    {
        auto dialog = std::make_shared<Window>();
        return Trigger{path.back() + L" > Cancel",
                       [this, path, dialog] {
                           m_program.Menu(path);
                           // The common dialog, known by its file name field (an
                           // edit in the combo box cmb13, or the edit edt1).
                           drive::WaitUntil(
                               [&] {
                                   const Window active = m_program.WaitDialog();
                                   if (!active.Find(Match::Id(cmb13).AndClass(L"Edit")) &&
                                       !active.Find(Match::Id(edt1).AndClass(L"Edit")))
                                       return false;
                                   *dialog = active;
                                   return true;
                               },
                               L"the file dialog", drive::Ms(10000), [this] { return m_program.Listing(false); });
                       },
                       [dialog] {
                           dialog->Click(IDCANCEL);
                           dialog->WaitGone();
                       }};
    }

    // File > Preview Report > Test Report: the preview in the main window,
    // closed with its Close button.
    Trigger PreviewClosed()
    {
        auto close = std::make_shared<Window>();
        return Trigger{L"Preview Report > Close",
                       [this, close] {
                           m_program.Menu({L"File", L"Preview Report", L"Test Report"});
                           *close = m_main.WaitChild(Match::Title(L"Close").AndClass(L"Button"));
                           // The pages make way for the preview, and stay
                           // away once the program has settled.
                           std::this_thread::sleep_for(std::chrono::milliseconds(700));
                           EXPECT_EQ(m_program.Top(), m_main) << "topmost first:\n"
                                                              << drive::Utf8(m_program.Listing(false));
                           const RECT preview = m_main.ClientRect();
                           for (const Window& w : m_program.Windows()) {
                               RECT overlap{};
                               const RECT rect = w.Rect();
                               if (w != m_main && IntersectRect(&overlap, &rect, &preview))
                                   ADD_FAILURE() << drive::Utf8(w.Describe()) << " covers the preview";
                           }
                       },
                       [this, close] {
                           close->Click();
                           drive::WaitUntil([&] { return !close->Exists() || !close->IsVisible(); },
                                            L"the preview to close", drive::Ms(10000));
                       },
                       false};
    }

    // A message box brought up by the page, answered by one of its buttons.
    Trigger MessageOf(const std::wstring& name, const std::function<void()>& bringUp, const std::wstring& textPart,
                      const std::wstring& answer)
    {
        auto message = std::make_shared<drive::Message>();
        return Trigger{name + L" > " + answer,
                       [this, bringUp, textPart, message] {
                           bringUp();
                           *message = m_program.WaitMessage(textPart);
                       },
                       [message, answer] { message->Answer(answer); }};
    }

    // Start Test, and the gauge leaves three readings in a row of the
    // opening baseline unanswered: the run has lost it, and the test screen
    // says "Communication lost", answered with OK.
    Trigger CommunicationLost(const Window& screen)
    {
        auto message = std::make_shared<drive::Message>();
        return Trigger{L"Communication lost > OK",
                       [this, screen, message] {
                           auto isLost = [](const Window& w) {
                               return w.StaticTexts().find(L"Communication lost") != std::wstring::npos;
                           };
                           // The technician answers every other prompt of the run.
                           m_technician.answers[L"Data from more than one test"] = L"Proceed with Test";
                           m_technician.onDialog = isLost;
                           const Window status = screen.Child(IDC_TG_STATUS);
                           screen.Click(IDC_TG_START);
                           bool silenced = false;
                           drive::WaitUntil(
                               [&] {
                                   if (!silenced &&
                                       status.Text().find(L"Measuring Baseline Pressure") != std::wstring::npos) {
                                       m_gauge->Require("fault silent 1 0 3");
                                       silenced = true;
                                   }
                                   for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
                                       if (w.IsEnabled() && isLost(w))
                                           return true;
                                   m_technician.AnswerPrompts();
                                   return false;
                               },
                               L"\"Communication lost\"", drive::Ms(90000), [this, status] {
                                   return L"status \"" + status.Text() + L"\"; asked:\n" + m_technician.PromptsText() +
                                          m_program.Listing(false);
                               });
                           m_technician.onDialog = nullptr;
                           ASSERT_TRUE(silenced) << "the run never measured its baseline";
                           *message = m_program.WaitMessage(L"Communication lost");
                       },
                       [screen, message] {
                           message->Answer(L"OK");
                           // The run has ended.
                           screen.Child(IDC_TG_START).WaitText(L"Start Test");
                       }};
    }

    // A real click of the mouse on the main window's menu bar ("File"), the
    // menu closed again with Esc as a technician who changed their mind does.
    Trigger MainMenuClick()
    {
        return Trigger{L"a click on the main menu", [this] { ClickFileMenu(); }, [this] { CloseMenu(); }};
    }

    // File > New Test through its dialogs: the building page.
    Window NewTestBuildingPage()
    {
        m_program.Menu({L"File", L"New Test"});
        const Window standard = m_program.WaitWindow(L"Test Standard Selection");
        standard.Child(IDC_STANDARD_LIST).Select(L"CGSB");
        standard.Click(IDOK);
        standard.WaitGone();
        const Window equipment = m_program.WaitWindow(L"Equipment Information");
        equipment.Click(IDOK);
        equipment.WaitGone();
        const Window building = m_program.WaitWindow(L"Building Test Info");
        // The technician works the page once it shows above the main
        // window (the window manager restacks it as the dialog goes).
        drive::WaitUntil([&] { return m_program.IsAbove(building, m_main); }, L"the building page in front",
                         drive::Ms(3000), [this] { return m_program.Listing(false); });
        return building;
    }

    // A finished test of the building, opened as a technician opens a file.
    void OpenFinishedTest()
    {
        walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/maple-house.bld", m_folder);
    }
};

}  // namespace

TEST_F(PagesOnScreen, TheBuildingPageStaysInFrontOfItsHelpItsQuestionsItsWarningsAndTheMenu)
{
    Start();
    const Window building = NewTestBuildingPage();
    const Window volume = building.Child(IDC_BLDG_VOLUME);
    CheckTriggers(building,
                  {HelpOf(building, IDC_BLDG_HELP),
                   MessageOf(
                       L"Clear", [&] { building.Click(IDC_BLDG_CLEAR); }, L"All entries will be cleared", L"No"),
                   MessageOf(
                       L"a comma typed into a number", [&] { volume.TypeUnchecked(L"12,"); }, L"comma", L"OK"),
                   MainMenuClick()});
    // The page still works: what was typed before the comma is there.
    EXPECT_EQ(volume.Text(), L"12");
}

TEST_F(PagesOnScreen, TheSettingsPageStaysInFrontOfTheZonalSetUp)
{
    Start();
    const Window building = NewTestBuildingPage();
    building.Click(IDC_BLDG_NEXT);
    building.WaitGone();
    const Window comments = m_program.WaitWindow(Match::Title(L"Comments"));
    comments.Click(L"Next");
    comments.WaitGone();
    const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
    settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).SetChecked(true);
    settings.Child(IDC_SETTINGS_ZONAL_SETTINGS).WaitEnabled();
    CheckTriggers(settings, {DialogOf(settings, IDC_SETTINGS_ZONAL_SETTINGS, L"Zonal Pressure Set-Up", L"Cancel"),
                             MainMenuClick()});
}

TEST_F(PagesOnScreen, TheTestScreenStaysInFrontOfTheEnvironmentalDataTheMenuAndALostGauge)
{
    Start(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
        walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa, "D")}));
    OpenFinishedTest();
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    m_program.Menu({L"Goto", L"Test Graph"});
    const Window screen = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
    m_technician.WaitLive(screen);
    CheckTriggers(screen, {DialogOf(screen, IDC_TG_EDIT_ENVIRONMENT, L"Temperature", L"Cancel"), MainMenuClick(),
                           CommunicationLost(screen)});
}

TEST_F(PagesOnScreen, ThePageOfAFinishedTestStaysInFrontOfTheOptionsTheFileDialogAndThePreview)
{
    Start();
    OpenFinishedTest();
    m_program.Menu({L"Goto", L"Test Information"});
    const Window deviations = m_program.WaitWindow(L"Deviation from Standard");
    CheckTriggers(deviations,
                  {MenuDialog({L"Options", L"Units Selection"}, L"Units Selection", L"Cancel"),
                   MenuDialog({L"Options", L"Equipment Info"}, L"Equipment Information", L"Cancel"),
                   FileDialogCancelled({L"File", L"Save Current Test File"}), PreviewClosed()});
}
