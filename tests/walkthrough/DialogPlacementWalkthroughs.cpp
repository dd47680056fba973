// Where the program's own dialogs open after what re-lays out its pages (a
// print preview, a report written to a PDF file, a move of the main window):
// Business Info, Custom Pressures and the environment dialogs keep the size
// and place they had when first opened, and the manual data grid fills the
// main window's client area; each lies within the main window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;

namespace {

enum class Trigger { kPreview, kPdf, kMove };

struct TriggerCase {
    const char* name;
    Trigger trigger;
};

void PrintTo(const TriggerCase& c, std::ostream* out)
{
    *out << c.name;
}

int Width(const RECT& rc)
{
    return rc.right - rc.left;
}

int Height(const RECT& rc)
{
    return rc.bottom - rc.top;
}

std::string Describe(const RECT& rc)
{
    char text[80];
    std::snprintf(text, sizeof text, "(%ld, %ld) %d x %d", static_cast<long>(rc.left), static_cast<long>(rc.top),
                  Width(rc), Height(rc));
    return text;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The finished tests the technician opens (saved by the program): an
// automated CGSB test, and a manual CGSB test of two rows typed into the
// manual data grid with its temperatures.
constexpr const wchar_t* kAutomatedTest = L"maple-house";
constexpr const wchar_t* kManualTest = L"manual-house";

// A dialog as it opened: its rectangle and, for the messages, its name.
struct Opened {
    RECT rect;
    RECT main;        // the main window then
    RECT mainClient;  // its client area then
};

class DialogPlacementTest : public walkthrough::ProgramTest, public ::testing::WithParamInterface<TriggerCase> {
protected:
    void SetUp() override
    {
        m_folder = walkthrough::FreshFolder(walkthrough::TestFolderName());
        ProgramTest::SetUp();
    }

    // What lays the pages out again, done as the technician does it.
    void Relayout()
    {
        ++m_nTriggers;
        switch (GetParam().trigger) {
        case Trigger::kPreview: {
            m_program.Menu({L"File", L"Preview Report", L"Test Report"});
            const Window close = m_main.WaitChild(Match::Title(L"Close").AndClass(L"Button"));
            // Esc on the toolbar, which has the focus, as its Close: the open
            // page may still lie over the toolbar (it is not hidden while the
            // preview shows), where a click would not reach the button.
            close.Key(VK_ESCAPE);
            close.WaitGone();
            break;
        }
        case Trigger::kPdf: {
            const std::wstring pdf = m_folder + L"\\report" + std::to_wstring(m_nTriggers) + L".pdf";
            m_program.Menu({L"File", L"Print Report to PDF File", L"Test Report"});
            m_program.ChooseFile(pdf);
            drive::WaitUntil([&] { return walkthrough::FileExists(pdf); }, L"the PDF report " + pdf,
                             m_program.Timeout());
            m_main.WaitEnabled();
            break;
        }
        case Trigger::kMove: {
            // Right and down, then back: the main window stays on the screen.
            const RECT now = m_main.Rect();
            const int step = m_nTriggers % 2 == 1 ? 1 : -1;
            m_main.Move(now.left + step * 48, now.top + step * 32);
            break;
        }
        }
        m_main.WaitEnabled();
    }

    Opened Read(const Window& dialog) const { return Opened{dialog.Rect(), m_main.Rect(), m_main.ClientRect()}; }

    // A fixture through File > Retrieve Existing Test, a copy of it in the
    // test's folder.
    void OpenFinishedTest(const std::wstring& name)
    {
        walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/" + name + L".bld", m_folder);
    }

    Opened BusinessInfo()
    {
        m_program.Menu({L"Options", L"Business Info"});
        const Window dialog = m_program.WaitWindow(Match::Title(L"Business Info"));
        const Opened opened = Read(dialog);
        dialog.Click(IDCANCEL);
        dialog.WaitGone();
        return opened;
    }

    // From the Test Settings page, as custom pressures are edited.
    Opened CustomPressures(const Window& settings)
    {
        settings.Child(IDC_SETTINGS_CUSTOM_PRESSURES).SetChecked(true);
        const Window edit = settings.Child(IDC_SETTINGS_EDIT_CUSTOM);
        edit.WaitEnabled();
        edit.Click();
        const Window dialog = m_program.WaitWindow(Match::Title(L"Custom Pressures"));
        const Opened opened = Read(dialog);
        dialog.Click(IDOK);
        dialog.WaitGone();
        return opened;
    }

    // Edit Environmental Data on the test screen: the CGSB temperature
    // page for the recorded test, which belongs to the test screen; Cancel
    // keeps its values.
    struct EnvironmentPage {
        Opened page;
        RECT screenClient;  // the test screen's client area then
    };
    EnvironmentPage EditEnvironmentalData(const Window& screen)
    {
        screen.Click(IDC_TG_EDIT_ENVIRONMENT);
        const Window dialog = m_program.WaitWindow(Match::TitleContains(L"Edit Temperature Data"));
        const EnvironmentPage opened{Read(dialog), screen.ClientRect()};
        dialog.Click(IDCANCEL);
        dialog.WaitGone();
        return opened;
    }

    struct Grid {
        Opened grid;
        RECT gridClient;
        Opened temperature;  // its temperature page, opened from it
    };

    // Data Table on the test screen, then the grid's temperature button;
    // both closed with OK, as the test holds complete rows and
    // temperatures.
    Grid DataTable()
    {
        const Window screen = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
        screen.Click(IDC_TG_DATA_TABLE);
        const Window grid = m_program.WaitWindow(Match::TitleContains(L"Manual Text Data Entry"));
        Grid opened{Read(grid), grid.ClientRect(), {}};
        grid.Click(IDC_MANUAL_ENVIRONMENT);
        const Window temperature = m_program.WaitWindow(Match::TitleContains(L"Temperature Entry"));
        opened.temperature = Read(temperature);
        temperature.Click(IDOK);
        temperature.WaitGone();
        grid.Click(IDOK);
        grid.WaitGone();
        return opened;
    }

    void ExpectCentredOverMain(const char* what, const Opened& opened)
    {
        SCOPED_TRACE(what);
        const RECT& rc = opened.rect;
        const RECT& main = opened.main;
        EXPECT_LE(std::abs((rc.left + rc.right) - (main.left + main.right)), 2)
            << Describe(rc) << " over the main window " << Describe(main);
        EXPECT_LE(std::abs((rc.top + rc.bottom) - (main.top + main.bottom)), 2)
            << Describe(rc) << " over the main window " << Describe(main);
    }

    // The template's place (0, 0) in the client area of the window the
    // dialog belongs to.
    void ExpectAtClientCorner(const char* what, const RECT& rc, const RECT& client)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(rc.left, client.left) << Describe(rc) << " in the client area " << Describe(client);
        EXPECT_EQ(rc.top, client.top) << Describe(rc) << " in the client area " << Describe(client);
    }

    // The grid from the top-left corner of the main window's client area,
    // as large as it fits there.
    void ExpectFillsClient(const Opened& grid)
    {
        SCOPED_TRACE("Manual Text Data Entry");
        const RECT& rc = grid.rect;
        const RECT& client = grid.mainClient;
        EXPECT_EQ(rc.left, client.left) << Describe(rc) << " in the client area " << Describe(client);
        EXPECT_EQ(rc.top, client.top) << Describe(rc) << " in the client area " << Describe(client);
        EXPECT_TRUE(Inside(rc, client)) << Describe(rc) << " in the client area " << Describe(client);
        // Scaled until one side meets the client area's.
        EXPECT_TRUE(Width(rc) * 100 >= Width(client) * 99 || Height(rc) * 100 >= Height(client) * 99)
            << Describe(rc) << " in the client area " << Describe(client);
    }

    // Checks a dialog opened after a re-layout against its first opening:
    // the same size, within the main window.
    void ExpectAsFirstOpened(const char* what, const Opened& first, const Opened& now)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(Width(now.rect), Width(first.rect))
            << "first " << Describe(first.rect) << ", after " << GetParam().name << " " << Describe(now.rect);
        EXPECT_EQ(Height(now.rect), Height(first.rect))
            << "first " << Describe(first.rect) << ", after " << GetParam().name << " " << Describe(now.rect);
        EXPECT_TRUE(Inside(now.rect, now.main))
            << Describe(now.rect) << " not within the main window " << Describe(now.main);
    }

    std::wstring m_folder;
    int m_nTriggers = 0;
};

}  // namespace

TEST_P(DialogPlacementTest, BusinessInfoAndCustomPressuresOpenCentredOverTheMainWindowAtTheirOwnSize)
{
    OpenFinishedTest(kAutomatedTest);
    const Opened firstBusiness = BusinessInfo();
    m_program.Menu({L"Goto", L"Test Settings"});
    const Opened firstPressures = CustomPressures(m_program.WaitWindow(Match::Title(L"Test Settings")));
    // A window is moved when it is not maximised, as a program starts.
    if (GetParam().trigger == Trigger::kMove)
        m_main.RestoreFromMaximized();

    Relayout();
    const Opened business = BusinessInfo();
    ExpectAsFirstOpened("Business Info", firstBusiness, business);
    ExpectCentredOverMain("Business Info", business);

    // The settings page itself is laid out again: it is found anew.
    Relayout();
    const Opened pressures = CustomPressures(m_program.WaitWindow(Match::Title(L"Test Settings")));
    ExpectAsFirstOpened("Custom Pressures", firstPressures, pressures);
    ExpectCentredOverMain("Custom Pressures", pressures);
}

TEST_P(DialogPlacementTest, EditEnvironmentalDataOpensAtTheTopLeftOfTheTestScreensClientArea)
{
    OpenFinishedTest(kAutomatedTest);
    m_program.Menu({L"Goto", L"Test Graph"});
    const EnvironmentPage first = EditEnvironmentalData(m_program.WaitWindow(Match::TitleContains(L"Test Graph")));
    ExpectAtClientCorner("Edit Temperature Data", first.page.rect, first.screenClient);
    if (GetParam().trigger == Trigger::kMove)
        m_main.RestoreFromMaximized();

    Relayout();
    const EnvironmentPage now = EditEnvironmentalData(m_program.WaitWindow(Match::TitleContains(L"Test Graph")));
    ExpectAsFirstOpened("Edit Temperature Data", first.page, now.page);
    ExpectAtClientCorner("Edit Temperature Data", now.page.rect, now.screenClient);
}

TEST_P(DialogPlacementTest, TheManualDataGridFillsTheMainWindowsClientAreaWithItsTemperaturePageOverIt)
{
    OpenFinishedTest(kManualTest);
    m_program.Menu({L"Goto", L"Test Graph"});
    const Grid first = DataTable();
    ExpectFillsClient(first.grid);
    ExpectAtClientCorner("CGSB Temperature Entry", first.temperature.rect, first.gridClient);
    if (GetParam().trigger == Trigger::kMove)
        m_main.RestoreFromMaximized();

    Relayout();
    const Grid now = DataTable();
    // The grid takes the size of the client area it fills: after a move
    // its first size, after a restored main window a smaller one.
    if (GetParam().trigger != Trigger::kMove)
        ExpectAsFirstOpened("Manual Text Data Entry", first.grid, now.grid);
    ExpectFillsClient(now.grid);
    ExpectAsFirstOpened("CGSB Temperature Entry", first.temperature, now.temperature);
    ExpectAtClientCorner("CGSB Temperature Entry", now.temperature.rect, now.gridClient);
}

INSTANTIATE_TEST_SUITE_P(Relayouts, DialogPlacementTest,
                         ::testing::Values(TriggerCase{"Preview", Trigger::kPreview}, TriggerCase{"Pdf", Trigger::kPdf},
                                           TriggerCase{"MainWindowMoved", Trigger::kMove}),
                         [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });
