// The Device Connection dialog as a real window driven by a user's actions:
// its combos, the blank primary entry, the enabling under AUTO SELECT,
// OFF-LINE and an exported file, the duplicate check that keeps it open,
// the links closed when it opens and the Port Test behind the hidden Test
// buttons; and the rules behind them as plain functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/Lifecycle.h"
#include "app/Simbrel1View.h"
#include "comm/ComPortSelectDialog.h"
#include "comm/QarCommunications.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Returns the characters of the CString as a std::wstring, so that gtest can compare and print
// them like any standard wide string.
std::wstring Widen(const CString& str)
{
    return str.GetString();
}

// FindDuplicatePort takes the primary, aux1, aux2 and aux3 ports in that order. It returns the
// first port number seen twice, or 0 when there is none. Port 0 ("None") never counts. In {2, 3,
// 3, 2}, primary 2 meets its match before aux1 and aux2 are compared, so the answer is 2, not 3.
TEST(DeviceConnectionRules, DuplicatePortIsTheFirstInCheckingOrder)
{
    // Each row holds the four ports in argument order and the expected result. An expected 0 means
    // no duplicate.
    const struct {
        int nPorts[4];
        int nDuplicate;
    } cases[] = {
        {{3, 0, 3, 0}, 3},  // primary and aux 2
        {{0, 0, 0, 0}, 0},  // "None" twice is no duplicate
        {{1, 0, 0, 0}, 0},
        {{4, 5, 6, 7}, 0},
        {{1, 2, 2, 0}, 2},
        {{0, 5, 0, 5}, 5},
        {{2, 3, 3, 2}, 2},  // primary is compared first
        {{9, 8, 7, 7}, 7},
    };
    // The four ports are streamed with a failure, so the row that failed can be told from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(CComPortSelectDialog::FindDuplicatePort(c.nPorts[0], c.nPorts[1], c.nPorts[2], c.nPorts[3]),
                  c.nDuplicate)
            << c.nPorts[0] << " " << c.nPorts[1] << " " << c.nPorts[2] << " " << c.nPorts[3];
}

// From the table: the AUTO SELECT box is disabled only under OFF-LINE, and the OFF-LINE box only
// for an exported file. The combos are enabled only when neither AUTO SELECT nor OFF-LINE is set.
// A Test button is enabled only when the combos are and its port is not 0.
TEST(DeviceConnectionRules, ControlStates)
{
    // Only primary (3) and aux2 (5) have a port, so in the first and last rows only Test buttons 0
    // and 2 are enabled.
    const int nPorts[4] = {3, 0, 5, 0};
    const struct {
        int bAutoSelect, bOffLine, bExported;
        bool bAutoBox, bOffBox, bCombos;
        bool bTest[4];
    } cases[] = {
        {0, 0, 0, true, true, true, {true, false, true, false}},
        {1, 0, 0, true, true, false, {false, false, false, false}},
        {0, 1, 0, false, true, false, {false, false, false, false}},
        {1, 1, 0, false, true, false, {false, false, false, false}},
        {0, 0, 1, true, false, true, {true, false, true, false}},
    };
    for (const auto& c : cases) {
        // The flags are ints, as the dialog keeps them, while the expected states are bools.
        const auto states = CComPortSelectDialog::ComputeControlStates(c.bAutoSelect, c.bOffLine, c.bExported, nPorts);
        SCOPED_TRACE(testing::Message() << "auto " << c.bAutoSelect << " off " << c.bOffLine << " exported "
                                        << c.bExported);
        EXPECT_EQ(states.bAutoSelect, c.bAutoBox);
        EXPECT_EQ(states.bOffLine, c.bOffBox);
        EXPECT_EQ(states.bCombos, c.bCombos);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(states.bTest[i], c.bTest[i]) << i;
    }
}

// Results 0, 2 and 5 each have their own text. Every other result, shown here by -1 and 87, falls
// to the same "Unknown" text.
TEST(DeviceConnectionRules, PortTestTextPerCheckResult)
{
    const struct {
        int nResult;
        const wchar_t* pszText;
    } cases[] = {
        {0, L"COM7:   Port free\r\nPort exists and is available for use."},
        {2, L"COM7:   Port not found\r\nThis system does not appear to have a port COM 7"},
        {5, L"COM7:   Access denied\r\nThis system has a port COM7, but it cannot be opened.\r\n"
            L"It may be in use by another program._"},
        {-1, L"COM7:   Unknown\r\nPort either does not exist or is busy."},
        {87, L"COM7:   Unknown\r\nPort either does not exist or is busy."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Widen(CPortScanningMessageDialog::FormatCheckResult(7, c.nResult)), c.pszText) << c.nResult;
}

// The Port Test with a port check that gives a chosen result: every result
// but 0 ends the test with its text and leaves the link's port range on the
// tested port.
class CGivenCheckPortTest : public CPortScanningMessageDialog {
public:
    // The value CheckComPort returns, set by each test before RunPortTest.
    int m_nGiven = 0;

protected:
    // Ignores the link and the port number, so no real port is touched and the result is the one
    // the test chose.
    int CheckComPort(CQarCommunications&, int) override { return m_nGiven; }
};

// For each of these results, RunPortTest must return exactly the formatted text. The link named by
// m_nLinkIndex must be left with both ends of its range on the tested port, and it must still not
// be connected.
TEST(DeviceConnectionRules, PortTestOfAPortThatCannotBeUsed)
{
    CTestView view(L"port-test-given");
    // A fresh dialog is used for each result, so nothing carries over from the run before.
    for (int nGiven : {2, 5, -1}) {
        CGivenCheckPortTest test;
        test.m_pView = view.Get();
        test.m_nComNumber = 12;
        // Index 2 selects m_pLink[2], the link checked after the test.
        test.m_nLinkIndex = 2;
        test.m_nGiven = nGiven;
        EXPECT_EQ(Widen(test.RunPortTest()), Widen(CPortScanningMessageDialog::FormatCheckResult(12, nGiven)));
        EXPECT_EQ(view->m_pLink[2]->m_nFirstPort, 12);
        EXPECT_EQ(view->m_pLink[2]->m_nLastPort, 12);
        EXPECT_EQ(view->m_pLink[2]->m_bConnected, 0);
    }
}

// Fixture that routes every program message and modal dialog to m_answerer for the test's
// lifetime. TearDown fails the test if a queued reply was never used, so a message that was
// expected but never shown is caught.
class DeviceConnectionDialog : public testing::Test {
protected:
    // m_scoped is built from m_answerer, which works only because m_answerer is declared first and
    // is therefore constructed first.
    DeviceConnectionDialog() : m_scoped(m_answerer), m_view(L"device-connection") {}
    void TearDown() override { EXPECT_TRUE(m_answerer.AllRepliesUsed()); }

    // Runs the dialog with the view's values, the steps acting on it.
    INT_PTR Run(CComPortSelectDialog& dialog, std::vector<CDialogDriver::Step> steps)
    {
        // The driver's steps are registered as the answer to IDD_COM_PORT_SELECT before DoModal,
        // so they run once the dialog's window exists.
        dialog.m_pView = m_view.Get();
        m_answerer.RunDialog(IDD_COM_PORT_SELECT, m_driver.Run(std::move(steps)));
        return dialog.DoModal();
    }
    static bool Enabled(HWND hDialog, int nID) { return IsWindowEnabled(GetDlgItem(hDialog, nID)) != FALSE; }
    // CB_GETCURSEL gives -1 (CB_ERR) when nothing is selected.
    static int Selection(HWND hDialog, int nID)
    {
        return static_cast<int>(SendDlgItemMessageW(hDialog, nID, CB_GETCURSEL, 0, 0));
    }
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would send is
    // posted here by hand. Without it the dialog would never react to the new selection.
    static void Select(HWND hDialog, int nID, int nIndex)
    {
        SendDlgItemMessageW(hDialog, nID, CB_SETCURSEL, nIndex, 0);
        PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(hDialog, nID)));
    }

    CTestAnswerer m_answerer;
    CScopedAnswerer m_scoped;
    CDialogDriver m_driver;
    CTestView m_view;
};

// Each combo lists 257 entries, where the entry index equals the port number and COM256 is at
// index 256. The primary's entry 0 is a blank that resolves to COM1, while the aux combos show
// "None". Esc does not close the dialog, and OK writes the ports into the view.
TEST_F(DeviceConnectionDialog, CombosListEveryPortAndThePrimaryAlwaysHasOne)
{
    CComPortSelectDialog dialog;
    dialog.m_bAutoSelect = 0;
    dialog.m_nPrimaryPort = 4;
    // Port 256 checks that the last entry can be selected and written back.
    dialog.m_nAux2Port = 256;
    std::wstring caption, note;
    const INT_PTR nResult = Run(dialog, {
        [&](HWND h) {
            caption = WindowText(h);
            // 257 is entry 0 plus COM1 to COM256.
            for (int nID : {IDC_PORT_PRIMARY, IDC_PORT_AUX1, IDC_PORT_AUX2, IDC_PORT_AUX3})
                EXPECT_EQ(SendDlgItemMessageW(h, nID, CB_GETCOUNT, 0, 0), 257) << nID;
            // Sixteen characters hold the longest entry, "COM256", with room to spare.
            wchar_t szItem[16] = {};
            SendDlgItemMessageW(h, IDC_PORT_PRIMARY, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(szItem));
            EXPECT_STREQ(szItem, L" ");
            SendDlgItemMessageW(h, IDC_PORT_AUX1, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(szItem));
            EXPECT_STREQ(szItem, L"None");
            SendDlgItemMessageW(h, IDC_PORT_AUX3, CB_GETLBTEXT, 256, reinterpret_cast<LPARAM>(szItem));
            EXPECT_STREQ(szItem, L"COM256");
            // Port 4 selects index 4, because index and port number coincide.
            EXPECT_EQ(Selection(h, IDC_PORT_PRIMARY), 4);
            EXPECT_EQ(Selection(h, IDC_PORT_AUX2), 256);
            EXPECT_EQ(ItemText(h, IDC_PORT_OFF_LINE), L"OFF LINE: Communication with devices disabled");
            EXPECT_EQ(ItemText(h, IDC_PORT_AUTO_SELECT), L"AUTO SELECT  (Primary Device Only)");
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_PORT_TEST_PRIMARY)));
            // The Cancel button is hidden, which is why the Esc key is the check below.
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDCANCEL)));
            // Picks the blank entry, as a user would.
            Select(h, IDC_PORT_PRIMARY, 0);
        },
        [&](HWND h) {
            EXPECT_EQ(Selection(h, IDC_PORT_PRIMARY), 1) << "the blank entry selects COM1";
            PressKey(VK_ESCAPE);
        },
        [&](HWND h) {
            // IsWindow on the same handle tells whether Esc destroyed the dialog.
            EXPECT_TRUE(IsWindow(h)) << "Esc closed the dialog";
            ClickItem(h, IDOK);
        },
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(caption, L"Device Connection");
    EXPECT_EQ(dialog.m_nPrimaryPort, 1);
    // m_nComPort[0] takes the primary port and m_nComPort[2] takes aux2, as written by OK.
    EXPECT_EQ(m_view->m_nComPort[0], 1);
    EXPECT_EQ(m_view->m_nComPort[2], 256);
}

// An exported file disables only the OFF-LINE box. Clicking AUTO SELECT disables the combos,
// labels and Test buttons, and it opens link 0's range to -1..-1. OFF-LINE then disables AUTO
// SELECT, and OK keeps both flags set.
TEST_F(DeviceConnectionDialog, EnablingUnderAutoSelectOffLineAndAnExportedFile)
{
    m_view->m_bExportedFile = 1;
    // A range of 5..5 means the change to -1 under AUTO SELECT can be seen.
    m_view->m_pLink[0]->m_nFirstPort = 5;
    m_view->m_pLink[0]->m_nLastPort = 5;
    CComPortSelectDialog dialog;
    dialog.m_bAutoSelect = 0;
    dialog.m_nPrimaryPort = 2;
    // Aux1 has port 3, so its Test button is enabled. Aux2 has no port, so its Test button stays
    // disabled.
    dialog.m_nAux1Port = 3;
    Run(dialog, {
        [&](HWND h) {
            EXPECT_FALSE(Enabled(h, IDC_PORT_OFF_LINE)) << "an exported file forces off-line work";
            EXPECT_TRUE(Enabled(h, IDC_PORT_AUTO_SELECT));
            for (int nID : {IDC_PORT_PRIMARY, IDC_PORT_AUX3, IDC_PORT_AUX1_LABEL, IDC_PORT_TEST_PRIMARY,
                            IDC_PORT_TEST_AUX1})
                EXPECT_TRUE(Enabled(h, nID)) << nID;
            EXPECT_FALSE(Enabled(h, IDC_PORT_TEST_AUX2)) << "no port: no test";
            // Clicking toggles the unchecked box to checked, which starts AUTO SELECT.
            ClickItem(h, IDC_PORT_AUTO_SELECT);
        },
        [&](HWND h) {
            for (int nID : {IDC_PORT_PRIMARY, IDC_PORT_AUX1, IDC_PORT_AUX2, IDC_PORT_AUX3, IDC_PORT_PRIMARY_LABEL,
                            IDC_PORT_TEST_PRIMARY, IDC_PORT_TEST_AUX1})
                EXPECT_FALSE(Enabled(h, nID)) << nID;
            EXPECT_EQ(m_view->m_pLink[0]->m_nFirstPort, -1) << "AUTO SELECT looks on any port";
            EXPECT_EQ(m_view->m_pLink[0]->m_nLastPort, -1);
            // OFF-LINE through its command, as the box is disabled here.
            CheckDlgButton(h, IDC_PORT_OFF_LINE, BST_CHECKED);
            // The box is checked first, so the posted click finds it in the checked state, as a
            // real click would leave it.
            PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDC_PORT_OFF_LINE, BN_CLICKED), 0);
        },
        [&](HWND h) {
            EXPECT_FALSE(Enabled(h, IDC_PORT_AUTO_SELECT)) << "OFF-LINE disables AUTO SELECT";
            ClickItem(h, IDOK);
        },
    });
    // Both flags stay set after OK, even though OFF-LINE came in through a posted command.
    EXPECT_EQ(dialog.m_bAutoSelect, 1);
    EXPECT_EQ(dialog.m_bOffLine, 1);
}

// Making aux2 equal to the primary (both 3) shows the longer duplicate message at once. OK then
// shows the shorter one and leaves the dialog open. Clearing aux2 to "None" lets the next OK close
// it.
TEST_F(DeviceConnectionDialog, DuplicateKeepsTheDialogOpen)
{
    CComPortSelectDialog dialog;
    dialog.m_bAutoSelect = 0;
    dialog.m_nPrimaryPort = 3;
    // Replies are used in queue order: this one for the message that follows the combo change, the
    // next one for OK's check.
    m_answerer.ReplyToProgramMessage(0, IDOK, L"COM3 is duplicated.\n\nPlease correct this duplicate designation.");
    m_answerer.ReplyToProgramMessage(0, IDOK, L"COM3 is duplicated.");
    int nShownAfterChange = 0;
    const INT_PTR nResult = Run(dialog, {
        [&](HWND h) { Select(h, IDC_PORT_AUX2, 3); },
        [&](HWND h) {
            // Counted after the change and before OK, so 1 here shows that the change alone raised
            // a message.
            nShownAfterChange = static_cast<int>(m_answerer.programMessages.size());
            ClickItem(h, IDOK);
        },
        [&](HWND h) {
            EXPECT_TRUE(IsWindow(h)) << "OK closed with a duplicate";
            // The view already holds aux2 = 3 even though the dialog stayed open, because OK
            // stores the ports first and checks afterwards.
            EXPECT_EQ(m_view->m_nComPort[2], 3) << "OK writes the ports before the check";
            // Index 0 is "None" in an aux combo, which removes the duplicate.
            Select(h, IDC_PORT_AUX2, 0);
        },
        [&](HWND h) { ClickItem(h, IDOK); },
    });
    EXPECT_EQ(nShownAfterChange, 1);
    // ASSERT rather than EXPECT, so the index [0] below is never read past the end.
    ASSERT_EQ(m_answerer.programMessages.size(), 2u);
    // The icon, kind and help topic of the first message are pinned to these values.
    EXPECT_EQ(m_answerer.programMessages[0].nIcon, 176);
    EXPECT_EQ(m_answerer.programMessages[0].nKind, 0);
    EXPECT_EQ(m_answerer.programMessages[0].nHelpTopic, 255);
    EXPECT_EQ(nResult, IDOK);
    // The final OK wrote aux2 back as 0.
    EXPECT_EQ(m_view->m_nComPort[2], 0);
}

// Opening the dialog stops the fan and closes every open link, then tells
// its caller so; the hidden Test button tests its port (a mapped port that
// is no serial port here).
TEST_F(DeviceConnectionDialog, OpeningClosesTheLinksAndTestButtonsTestTheirPort)
{
    // A non-zero fan speed lets the stop on opening be seen as 0.0.
    m_view->m_pTestGraph->m_FanSpeed = 40.0;
    // Links 0 and 3 are connected, so closing them shows both as 0 afterwards and in the trace.
    m_view->m_pLink[0]->m_bConnected = 1;
    m_view->m_pLink[3]->m_bConnected = 1;
    std::vector<std::string> trace;
    // The trace collects lifecycle event names while the dialog runs. The previous sink is kept
    // and put back after DoModal.
    std::vector<std::string>* pOldSink = SetLifecycleSink(&trace);
    CComPortSelectDialog dialog;
    dialog.m_bAutoSelect = 0;
    // Aux1 has port 5, so its hidden Test button is enabled and tests COM5.
    dialog.m_nAux1Port = 5;
    // When the caller is told, the links are closed already.
    std::vector<int> connectedWhenTold;
    // Records all four links' states at the moment the caller is told. Four zeros therefore show
    // that one call came after every link had closed.
    dialog.m_fnPortsClosed = [&] {
        for (int i = 0; i < 4; ++i)
            connectedWhenTold.push_back(m_view->m_pLink[i]->m_bConnected);
    };
    std::wstring title, result;
    // A second driver runs the Device Connection steps, while m_driver runs the Port Test dialog
    // opened from within them.
    CDialogDriver outer;
    // The view is set here rather than through Run, because Run would call DoModal before the Port
    // Test reply below could be queued.
    dialog.m_pView = m_view.Get();
    m_answerer.RunDialog(IDD_COM_PORT_SELECT, outer.Run({
                                                  [&](HWND h) {
                                                      // The Test button is hidden, so its click is posted
                                                      // as a command instead of done with ClickItem.
                                                      PostMessageW(h, WM_COMMAND,
                                                                   MAKEWPARAM(IDC_PORT_TEST_AUX1, BN_CLICKED), 0);
                                                  },
                                                  [&](HWND h) { ClickItem(h, IDOK); },
                                              }));
    // Replies are taken in the order the dialogs open.
    m_answerer.RunDialog(IDD_PORT_TEST, [&](CDialog* pTest) {
        // Reads the title and result of the Port Test dialog, then closes it with OK so the outer
        // steps can go on.
        m_driver.Drive(pTest, {[&](HWND h) {
                           title = ItemText(h, IDC_PORT_TEST_TITLE);
                           result = ItemText(h, IDC_PORT_TEST_RESULT);
                           ClickItem(h, IDOK);
                       }});
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetLifecycleSink(pOldSink);
    EXPECT_EQ(m_view->m_pTestGraph->m_FanSpeed, 0.0);
    // Four entries mean the callback ran exactly once, and all zeros mean every link was already
    // closed when it did.
    EXPECT_EQ(connectedWhenTold, (std::vector<int>{0, 0, 0, 0})) << "told once, after the links were closed";
    EXPECT_EQ(m_view->m_pLink[0]->m_bConnected, 0);
    EXPECT_EQ(m_view->m_pLink[3]->m_bConnected, 0);
    // At least one CloseDevice for each of the two connected links.
    EXPECT_GE(std::count(trace.begin(), trace.end(), std::string("CloseDevice")), 2);
    EXPECT_EQ(title, L"Test for COM5 as Aux1 Port");
    // COM5 is not a usable serial port here, so its check gives a result other than 0, 2 or 5 and
    // the "Unknown" text.
    EXPECT_EQ(result, L"COM5:   Unknown\r\nPort either does not exist or is busy.");
}

}  // namespace
