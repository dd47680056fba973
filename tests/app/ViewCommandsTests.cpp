// The view's menu commands: the enabling of every entry over the states of a
// test, a shortcut key that must not run a disabled command, Device
// Connection confirmed and cancelled, the background picture's fit and the
// help entries' texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "comm/ComPortSelectDialog.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using Input = CSimbrel1View::CCommandInput;

// Open, not busy, both slots automatic, no data, CGSB.
Input OpenTest()
{
    return Input{1, 0, -1, {L'A', L'A'}, 1, 0, 0, 0};
}

TEST(ViewCommandState, EnablingTable)
{
    // One row of the enabling table: the command ID, the input state, the expected enabled flag,
    // and a label that is streamed into any failure to name the row.
    struct Case {
        const char* what;
        UINT nID;
        Input in;
        bool bEnabled;
    };
    // Each variant copies a base state and changes one or two fields, so each row tests one
    // condition against the open, idle, data-less CGSB base.
    Input closed = OpenTest();
    closed.bTestOpen = 0;
    Input busy = OpenTest();
    busy.bTestInProgress = 1;
    Input data = OpenTest();
    // The data cases set the directions-with-data field from OpenTest's -1 (no data) to 0, meaning
    // slot 0 holds data; 2 below means both slots do.
    data.nDirectionsWithData = 0;
    // All zone variants start from data, so they differ only in the zonal flag and the slots'
    // method letters.
    Input zonal = data;
    zonal.bZonal = 1;
    Input zonalManualShown = zonal;   // slot 0 has the data and is manual
    zonalManualShown.chMethod[0] = L'M';
    // Both slots hold data and slot 1, the current one, is manual; the row below expects zone data
    // disabled even though slot 0 stays automatic.
    Input zonalBothCurrentManual = zonal;
    zonalBothCurrentManual.nDirectionsWithData = 2;
    zonalBothCurrentManual.chMethod[1] = L'M';
    Input zonalOtherManual = zonal;   // slot 0 shown; current slot 1 manual
    zonalOtherManual.chMethod[1] = L'M';
    // Making the current slot manual disables Large Meters, while the semi-automatic letter below
    // keeps it enabled even with no test open.
    Input manual = OpenTest();
    manual.chMethod[1] = L'M';
    Input semi = closed;
    semi.chMethod[1] = L'S';
    // Only the two standards whose texts name EN 13829 and ISO 9972 (1 and 3) enable standard data
    // entry; CGSB (0) and ASTM (2) leave it off.
    Input en = OpenTest();
    en.nStandard = 1;
    Input iso = OpenTest();
    iso.nStandard = 3;
    Input astm = OpenTest();
    astm.nStandard = 2;
    // A running test turns off the ISO entry that iso alone enables.
    Input isoBusy = iso;
    isoBusy.bTestInProgress = 1;

    // Read by groups: new, device and units need only an idle program; save, business and building
    // need an open test; results and information need data; zone data needs the zonal flag; the
    // help entries stay enabled even busy or closed.
    const Case cases[] = {
        {"new test closed", ID_FILE_NEW_TEST, closed, true},
        {"new test busy", ID_FILE_NEW_TEST, busy, false},
        {"new with config closed", ID_FILE_NEW, closed, true},
        {"new with config busy", ID_FILE_NEW, busy, false},
        {"retrieve busy", ID_FILE_OPEN, busy, false},
        {"retrieve open", ID_FILE_OPEN, OpenTest(), true},
        {"save config closed", ID_FILE_SAVE, closed, false},
        {"save config busy", ID_FILE_SAVE, busy, false},
        {"save config open", ID_FILE_SAVE, OpenTest(), true},
        {"save current closed", ID_FILE_SAVE_CURRENT_TEST, closed, false},
        {"save current busy", ID_FILE_SAVE_CURRENT_TEST, busy, false},
        {"save current open", ID_FILE_SAVE_CURRENT_TEST, OpenTest(), true},
        {"business closed", ID_OPTIONS_BUSINESS_INFO, closed, false},
        {"business busy", ID_OPTIONS_BUSINESS_INFO, busy, false},
        {"business open", ID_OPTIONS_BUSINESS_INFO, OpenTest(), true},
        {"equipment closed", ID_OPTIONS_EQUIPMENT_INFO, closed, false},
        {"equipment open", ID_OPTIONS_EQUIPMENT_INFO, OpenTest(), true},
        {"device closed", ID_OPTIONS_DEVICE_CONNECTION, closed, true},
        {"device busy", ID_OPTIONS_DEVICE_CONNECTION, busy, false},
        {"units closed", ID_OPTIONS_UNITS_SELECTION, closed, true},
        {"units busy", ID_OPTIONS_UNITS_SELECTION, busy, false},
        {"meters auto", ID_OPTIONS_LARGE_METERS, OpenTest(), true},
        {"meters manual current", ID_OPTIONS_LARGE_METERS, manual, false},
        {"meters semi closed", ID_OPTIONS_LARGE_METERS, semi, true},
        {"building closed", ID_GOTO_BUILDING_TEST_INFO, closed, false},
        {"building busy", ID_GOTO_BUILDING_TEST_INFO, busy, false},
        {"building open", ID_GOTO_BUILDING_TEST_INFO, OpenTest(), true},
        {"comments open", ID_GOTO_COMMENTS, OpenTest(), true},
        {"settings busy", ID_GOTO_TEST_SETTINGS, busy, false},
        {"graph open", ID_GOTO_TEST_GRAPH, OpenTest(), true},
        {"graph closed", ID_GOTO_TEST_GRAPH, closed, false},
        {"results no data", ID_GOTO_TEST_RESULTS, OpenTest(), false},
        {"results data", ID_GOTO_TEST_RESULTS, data, true},
        {"information no data", ID_GOTO_TEST_INFORMATION, OpenTest(), false},
        {"information data", ID_GOTO_TEST_INFORMATION, data, true},
        {"zones not zonal", ID_GOTO_ZONE_DATA, data, false},
        {"zones zonal", ID_GOTO_ZONE_DATA, zonal, true},
        {"zones shown slot manual", ID_GOTO_ZONE_DATA, zonalManualShown, false},
        {"zones both, current manual", ID_GOTO_ZONE_DATA, zonalBothCurrentManual, false},
        {"zones other slot manual", ID_GOTO_ZONE_DATA, zonalOtherManual, true},
        {"standard data CGSB", ID_GOTO_STANDARD_DATA_ENTRY, OpenTest(), false},
        {"standard data ASTM", ID_GOTO_STANDARD_DATA_ENTRY, astm, false},
        {"standard data EN", ID_GOTO_STANDARD_DATA_ENTRY, en, true},
        {"standard data ISO", ID_GOTO_STANDARD_DATA_ENTRY, iso, true},
        {"standard data ISO busy", ID_GOTO_STANDARD_DATA_ENTRY, isoBusy, false},
        {"help pdf busy", ID_HELP_PDF_1, busy, true},
        {"help pdf 6 closed", ID_HELP_PDF_6, closed, true},
    };
    // GetCommandState is called on the class, so the whole table runs with no view object or
    // window.
    for (const Case& c : cases)
        EXPECT_EQ(CSimbrel1View::GetCommandState(c.nID, c.in).bEnabled, c.bEnabled) << c.what;
}

// nCheck is 1 or 0 for the checkable Large Meters entry, following its large-meters field, and -1
// for an entry with no check mark.
TEST(ViewCommandState, CheckMarkAndTexts)
{
    Input on = OpenTest();
    on.bLargeMeters = 1;
    EXPECT_EQ(CSimbrel1View::GetCommandState(ID_OPTIONS_LARGE_METERS, on).nCheck, 1);
    EXPECT_EQ(CSimbrel1View::GetCommandState(ID_OPTIONS_LARGE_METERS, OpenTest()).nCheck, 0);
    EXPECT_EQ(CSimbrel1View::GetCommandState(ID_GOTO_TEST_RESULTS, OpenTest()).nCheck, -1);

    // The information entry takes its text whatever its state.
    EXPECT_EQ(std::wstring(CSimbrel1View::GetCommandState(ID_GOTO_TEST_INFORMATION, OpenTest()).strText.GetString()),
              L"&Deviations from Standard...");

    Input en = OpenTest();
    en.nStandard = 1;
    Input iso = OpenTest();
    iso.nStandard = 3;
    // The ISO standard with no test open is disabled, and strText stays empty, meaning no text is
    // set and the menu entry keeps whatever text it had.
    Input isoClosed = iso;
    isoClosed.bTestOpen = 0;
    EXPECT_EQ(std::wstring(CSimbrel1View::GetCommandState(ID_GOTO_STANDARD_DATA_ENTRY, en).strText.GetString()),
              L"EN 13829 Data Entry...");
    EXPECT_EQ(std::wstring(CSimbrel1View::GetCommandState(ID_GOTO_STANDARD_DATA_ENTRY, iso).strText.GetString()),
              L"ISO 9972 Data Entry...");
    // Disabled: the entry keeps the text it had.
    EXPECT_TRUE(CSimbrel1View::GetCommandState(ID_GOTO_STANDARD_DATA_ENTRY, isoClosed).strText.IsEmpty());
}

TEST(ViewCommandState, BackgroundPictureFit)
{
    const struct {
        int W, H, pw, ph;
        bool bDraws;
        CRect rc;
    } cases[] = {
        // 800 x 600: area (100, 75) 600 x 450, ratio 0.75, lifted by 450 / 32 = 14.
        {800, 600, 200, 100, true, CRect(100, 136, 700, 436)},  // flatter: full width, 300 high
        {800, 600, 100, 200, true, CRect(287, 61, 512, 511)},   // taller: full height, 225 wide
        {800, 0, 200, 100, false, CRect()},                     // flattened view
        {0, 600, 200, 100, false, CRect()},                     // no width
        {800, 600, 0, 100, false, CRect()},                     // broken picture
    };
    // Traced from the existing figures: a 200 x 100 picture fills 600 wide and 300 high, centred
    // at 75 + (450 - 300) / 2 = 150, minus 14 gives top 136; a 100 x 200 picture is 450 high and
    // 225 wide at 100 + 187 = 287, top 75 - 14 = 61.
    for (const auto& c : cases) {
        CRect rc;
        const bool bDraws = CSimbrel1View::GetBackgroundPictureRect(c.W, c.H, c.pw, c.ph, rc);
        EXPECT_EQ(bDraws, c.bDraws) << c.W << "x" << c.H;
        // The rectangle is checked only when drawing, so nothing fixes what rc holds after a false
        // return.
        if (c.bDraws) {
            EXPECT_EQ(rc, c.rc) << c.W << "x" << c.H << " picture " << c.pw << "x" << c.ph;
        }
    }
}

// GetHelpPdfEntryText cuts the file name at its first dot, so a second dot and everything after it
// is dropped, and a leading dot leaves an empty text.
TEST(ViewCommandState, HelpEntryTextEndsAtTheFirstDot)
{
    const struct {
        const wchar_t* file;
        const wchar_t* text;
    } cases[] = {
        {L"Manual.pdf", L"Manual"},
        {L"Quick.Start.pdf", L"Quick"},
        {L"No extension", L"No extension"},
        {L".pdf", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(CSimbrel1View::GetHelpPdfEntryText(c.file).GetString()), c.text) << c.file;
}

// Device Connection run through the view's command, the dialog a real window.
class DeviceConnectionCommand : public testing::Test {
protected:
    // Members are built in declaration order, so m_answerer exists before m_scoped installs it,
    // and m_view is built last and destroyed first while the answerer is still installed.
    DeviceConnectionCommand() : m_scoped(m_answerer), m_view(L"device-connection-command") {}
    void SetUp() override
    {
        // A known start: manual port choice, online, and only the primary port set to 3, so the
        // dialog's first selection can be checked against 3.
        m_view->m_bAutoSelect = 0;
        m_view->m_bOffLine = 0;
        for (int i = 0; i < 4; ++i)
            m_view->m_nComPort[i] = 0;
        m_view->m_nComPort[0] = 3;
    }
    // Fails the test if a queued dialog reply was never consumed, such as when the dialog never
    // opened.
    void TearDown() override { EXPECT_TRUE(m_answerer.AllRepliesUsed()); }

    CTestAnswerer m_answerer;
    CScopedAnswerer m_scoped;
    CDialogDriver m_driver;
    CTestView m_view;
};

TEST_F(DeviceConnectionCommand, OkTakesTheDialogsValues)
{
    // Sentinel values show whether the callback ran; the test expects each to be overwritten.
    int nDialogPrimary = -1;
    // A non-empty status and its ID are set first so the callback can see that opening the dialog
    // cleared them to an empty string and -1.
    m_view->m_pTestGraph->m_strStatus = L"Idle - Monitoring";
    m_view->m_pTestGraph->m_nStatusId = IDS_IDLE_MONITORING;
    std::wstring statusWhileOpen = L"not seen";
    int nStatusIdWhileOpen = 0;
    // The callback runs against the real dialog window while OnOptionsDeviceConnection is still
    // inside its call, so it sees the view mid-command.
    m_answerer.RunDialog(IDD_COM_PORT_SELECT, m_driver.Run({
        [&](HWND h) {
            // The dialog closed the links at its start: the status line that
            // spoke of them is empty.
            statusWhileOpen = m_view->m_pTestGraph->m_strStatus.GetString();
            nStatusIdWhileOpen = m_view->m_pTestGraph->m_nStatusId;
            SaveScreenshot(h, L"device-connection.png");
            // The test expects the combo index to equal the port number: the view's port 3 shows
            // as index 3, and choosing index 7 and 9 comes back as ports 7 and 9.
            nDialogPrimary = static_cast<int>(SendDlgItemMessageW(h, IDC_PORT_PRIMARY, CB_GETCURSEL, 0, 0));
            SendDlgItemMessageW(h, IDC_PORT_PRIMARY, CB_SETCURSEL, 7, 0);
            SendDlgItemMessageW(h, IDC_PORT_AUX2, CB_SETCURSEL, 9, 0);
            // The open flag and dialog pointer hold only while the dialog is up; after OK both are
            // expected cleared.
            EXPECT_EQ(m_view->m_bDeviceDialogOpen, 1);
            EXPECT_NE(m_view->m_pDeviceDialog, nullptr);
            ClickItem(h, IDOK);
        },
    }));
    // Set so the test can see that the command clears a pending layout.
    m_view->m_bLayoutPending = 1;
    m_view->OnOptionsDeviceConnection();
    EXPECT_EQ(nDialogPrimary, 3) << "the dialog starts from the view's ports";
    EXPECT_EQ(statusWhileOpen, L"");
    EXPECT_EQ(nStatusIdWhileOpen, -1);
    EXPECT_EQ(m_view->m_nComPort[0], 7);
    EXPECT_EQ(m_view->m_nComPort[2], 9);
    EXPECT_EQ(m_view->m_bDeviceDialogOpen, 0);
    EXPECT_EQ(m_view->m_pDeviceDialog, nullptr);
    EXPECT_EQ(m_view->m_bLayoutPending, 0);
    // After OK the graph must have a re-zero requested, but no device recheck, because the test
    // screen is not open.
    EXPECT_EQ(m_view->m_pTestGraph->m_bRezeroRequested, 1);
    EXPECT_EQ(m_view->m_bRecheckDevices, 0) << "the test screen is not open";
}

TEST_F(DeviceConnectionCommand, CancelPutsTheViewsValuesBack)
{
    // The callback changes the view's fields directly, as a scan would, and picks another port; on
    // cancel the command must restore the values SetUp gave: 3, 0, 0 and 0.
    m_answerer.RunDialog(IDD_COM_PORT_SELECT, m_driver.Run({
        [&](HWND h) {
            // What a scan inside the dialog does to the view.
            m_view->m_nComPort[0] = 12;
            m_view->m_nComPort[1] = 13;
            m_view->m_bAutoSelect = 1;
            m_view->m_bOffLine = 1;
            SendDlgItemMessageW(h, IDC_PORT_PRIMARY, CB_SETCURSEL, 8, 0);
            // The cancel is posted, so it reaches the dialog through its message queue after the
            // selection change above.
            PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
        },
    }));
    m_view->OnOptionsDeviceConnection();
    EXPECT_EQ(m_view->m_nComPort[0], 3);
    EXPECT_EQ(m_view->m_nComPort[1], 0);
    EXPECT_EQ(m_view->m_bAutoSelect, 0);
    EXPECT_EQ(m_view->m_bOffLine, 0);
    EXPECT_EQ(m_view->m_bDeviceDialogOpen, 0);
}

// The program itself: a command whose state is disabled does nothing when
// it comes from a shortcut key, and runs when enabled.
class ShortcutState : public ProgramTest {
protected:
    // ASSERT_NO_FATAL_FAILURE stops the test when start-up fails, so no test body runs without a
    // started program.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartProgram()); }
    void TearDown() override { CloseProgram(); }
    // MAKEWPARAM(nID, 1) sets the high word to 1, which marks a WM_COMMAND as coming from an
    // accelerator, the path that must respect the command state.
    void SendShortcutCommand(UINT nID)
    {
        ::SendMessageW(m_pFrame->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(nID, 1), 0);
    }
};

TEST_F(ShortcutState, DisabledCommandDoesNothingFromItsKey)
{
    CTestSettingsDialog& settings = *m_pView->m_pSettings;
    // The method letter goes to the slot of the current direction, with any non-zero direction
    // mapped to slot 1.
    const int d = g_nCurrentDirection == 0 ? 0 : 1;
    // A manual current slot disables Large Meters, so the first key press must leave the display
    // flag at 0.
    settings.m_chMethodLetter[d] = L'M';
    m_pView->m_pTestGraph->m_bDisplayLargeMeters = 0;
    SendShortcutCommand(ID_OPTIONS_LARGE_METERS);
    EXPECT_EQ(m_pView->m_pTestGraph->m_bDisplayLargeMeters, 0);

    // Back to automatic, the same key runs the command and sets both large-meter flags to 1.
    settings.m_chMethodLetter[d] = L'A';
    SendShortcutCommand(ID_OPTIONS_LARGE_METERS);
    EXPECT_EQ(m_pView->m_pTestGraph->m_bDisplayLargeMeters, 1);
    EXPECT_EQ(m_pView->m_pTestGraph->m_bLargeMeters, 1);

    // A test in progress: New Test (no dialog may open) stays out.
    m_pView->m_pTestGraph->m_bTestRunning = 1;
    // With a test running, New Test is disabled, so the key must not open a test.
    SendShortcutCommand(ID_FILE_NEW_TEST);
    EXPECT_EQ(m_pView->m_bTestOpen, 0);
    m_pView->m_pTestGraph->m_bTestRunning = 0;
}

// The keys themselves: Ctrl+O with Ctrl marked down on the program's
// thread goes through the accelerators; enabled, it opens the file dialog,
// during a test it does nothing.
TEST_F(ShortcutState, CtrlOOpensTheFileDialogOnlyWhenEnabled)
{
    // The thread's keyboard state is saved and copied so Ctrl can be marked down only for the key
    // press and restored after it.
    BYTE keys[256] = {};
    ASSERT_TRUE(::GetKeyboardState(keys));
    BYTE ctrlDown[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(ctrlDown));
    // The high bit 0x80 marks a key as down in a keyboard state array; both the generic and left
    // Control entries are set.
    ctrlDown[VK_CONTROL] = ctrlDown[VK_LCONTROL] = 0x80;
    // SetKeyboardState acts on the calling thread, so the key message is posted and pumped on this
    // thread before the state is put back.
    auto pressCtrlO = [&] {
        ASSERT_TRUE(::SetKeyboardState(ctrlDown));
        ::PostMessageW(m_pView->GetSafeHwnd(), WM_KEYDOWN, 'O', 1);
        PumpPending();
        ::SetKeyboardState(keys);
    };
    // One empty file-dialog reply is queued: the enabled press uses it, and the count staying at 1
    // after the second press shows the disabled press opened nothing.
    m_answerer.ReplyToFileDialog(std::wstring());
    pressCtrlO();
    EXPECT_EQ(m_answerer.fileDialogs.size(), 1u) << "enabled: the open dialog ran";

    m_pView->m_pTestGraph->m_bTestRunning = 1;
    pressCtrlO();
    EXPECT_EQ(m_answerer.fileDialogs.size(), 1u) << "during a test: nothing";
    m_pView->m_pTestGraph->m_bTestRunning = 0;
    EXPECT_TRUE(m_answerer.AllRepliesUsed());
}

TEST_F(ShortcutState, MenuShowsTheStatesThroughItsPopup)
{
    // Submenus 0 and 2 are taken as File and Goto; sending WM_INITMENUPOPUP for each makes the
    // frame update their entries as when a user opens them.
    HMENU hMenu = ::GetMenu(m_pFrame->GetSafeHwnd());
    ASSERT_NE(hMenu, nullptr);
    HMENU hGoto = ::GetSubMenu(hMenu, 2);
    HMENU hFile = ::GetSubMenu(hMenu, 0);
    // An open ISO test with no data: comments and save current are enabled, results stay grayed,
    // and both texts are set.
    m_pView->m_bTestOpen = 1;
    m_pView->m_pSettings->m_nStandard = 3;
    ::SendMessageW(m_pFrame->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hGoto), 2);
    ::SendMessageW(m_pFrame->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hFile), 0);
    EXPECT_EQ(::GetMenuState(hGoto, ID_GOTO_COMMENTS, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(::GetMenuState(hGoto, ID_GOTO_TEST_RESULTS, MF_BYCOMMAND) & MF_GRAYED, 0u);
    wchar_t szText[64] = {};
    ::GetMenuStringW(hGoto, ID_GOTO_STANDARD_DATA_ENTRY, szText, 64, MF_BYCOMMAND);
    EXPECT_STREQ(szText, L"ISO 9972 Data Entry...");
    ::GetMenuStringW(hGoto, ID_GOTO_TEST_INFORMATION, szText, 64, MF_BYCOMMAND);
    EXPECT_STREQ(szText, L"&Deviations from Standard...");
    EXPECT_EQ(::GetMenuState(hFile, ID_FILE_SAVE_CURRENT_TEST, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The open flag is put back to 0 before TearDown closes the program.
    m_pView->m_bTestOpen = 0;
}

}  // namespace
