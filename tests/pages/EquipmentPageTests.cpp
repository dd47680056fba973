// The equipment record and dialog: its section of the files by test
// method, the per-user defaults file byte for byte (and when it cannot be
// read or written), the table look-ups, and the real dialog guarding the
// test data against a change of fan or calibration, with Cancel taking
// back everything it changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The slot index used as the current direction and for the method letter, completed tests and
// station count in these tests.
constexpr int kDepress = 1;

// UTF-16LE bytes of a text, as the defaults file holds them.
std::string Utf16Bytes(const std::wstring& text)
{
    // Each 16-bit character becomes its low byte and then its high byte: L'A' (0x0041) gives 0x41,
    // 0x00. No byte-order mark is added.
    std::string bytes;
    for (wchar_t ch : text) {
        bytes.push_back(static_cast<char>(ch & 0xFF));
        bytes.push_back(static_cast<char>((ch >> 8) & 0xFF));
    }
    return bytes;
}

// CB_SETCURSEL alone sends no CBN_SELCHANGE, so the notification is sent by hand. The dialog then
// reacts as if the user had chosen the item.
void Choose(HWND hDialog, int nID, int nIndex)
{
    HWND hCombo = ::GetDlgItem(hDialog, nID);
    ::SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
    ::SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hCombo));
}

// Sends BN_CLICKED synchronously, so any dialog the button opens runs to its end before this
// returns.
void ClickButton(HWND hDialog, int nID)
{
    ::SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hDialog, nID)));
}

}  // namespace

// Fixture for the equipment record, its defaults file in a per-test folder, and the real dialog,
// which is driven by steps and answered replies.
class EquipmentTest : public ViewFileTest {
protected:
    EquipmentTest() : ViewFileTest(L"EquipmentView", L"Equipment") {}
    // Starts from direction kDepress, method 'A' (not manual) and no completed tests. Any defaults
    // file or folder at Path is removed, and the read-only attribute is cleared first so
    // DeleteFile can succeed.
    void SetUp() override
    {
        ViewFileTest::SetUp();
        g_nCurrentDirection = kDepress;
        V()->m_strDataFolder = m_folder.c_str();
        Settings().m_chMethodLetter[kDepress] = L'A';
        Store().m_CompletedTests[kDepress] = 0;
        Eq().ClearData();
        Eq().m_strCalDateUniv.Empty();
        Eq().m_strCalDateLocal.Empty();
        ::SetFileAttributesW(Path().c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(Path().c_str());
        ::RemoveDirectoryW(Path().c_str());
    }
    // Repeats the removal, because one test leaves a read-only file or a folder at Path.
    void TearDown() override
    {
        ::SetFileAttributesW(Path().c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(Path().c_str());
        ::RemoveDirectoryW(Path().c_str());
        ViewFileTest::TearDown();
    }
    CEquipmentInfoDialogIntl& Eq() const { return *V()->m_pEquipment; }
    CFanCalibrationDialog& Cal() const { return *V()->m_pFanCalibration; }
    std::wstring Path() const { return m_folder + L"DefaultEquipmentInfo.dat"; }
    void SetManual(bool bManual) { Settings().m_chMethodLetter[kDepress] = bManual ? L'M' : L'A'; }
    // One completed test in the current direction.
    void CompleteATest()
    {
        // One completed test in slot kDepress. With it, a fan or calibration change asks before
        // clearing the data.
        Store().m_StationCount[kDepress] = 3;
        Store().m_CompletedTests[kDepress] = 1;
    }
    // Replies are used in order: those of what the dialog opens come after its own.
    INT_PTR Run(std::vector<CDialogDriver::Step> steps, const std::function<void()>& scriptInside = nullptr)
    {
        // The equipment dialog's reply is registered before scriptInside runs, so replies for what
        // the dialog opens queue after its own.
        m_answerer.RunDialog(CEquipmentInfoDialogIntl::IDD, m_driver.Run(std::move(steps)));
        if (scriptInside)
            scriptInside();
        return Eq().DoModal();
    }

    CDialogDriver m_driver;
    CDialogDriver m_calibrationDriver;
};

TEST_F(EquipmentTest, TheSectionHoldsTheFanLinesAndForAManualTestTheGauge)
{
    // The gauge model text is empty while its index is 3, and the local date is given with dots.
    Eq().m_chFanCode = L'A';
    Eq().m_strFanSerial = L"F-100";
    Eq().m_strGaugeModel.Empty();
    Eq().m_nGaugeModel = 3;
    Eq().m_strGaugeSerial = L"G-7";
    Eq().m_strCalDateUniv = L"20261211";
    Eq().m_strCalDateLocal = L"11.12.2026";
    // Method 'A' writes only the two fan lines, whatever the gauge and dates hold.
    EXPECT_EQ(Eq().WriteToFile(), L"Build_Fan_Model: A\nFan_Serial_Number: F-100\n");

    SetManual(true);
    // A manual test adds the gauge model name for index 3, its serial, and both dates. The local
    // date comes out as "11/12/2026", not the dotted text it held.
    EXPECT_EQ(Eq().WriteToFile(), L"Build_Fan_Model: A\n"
                                  L"Fan_Serial_Number: F-100\n"
                                  L"Micromanometer_Model: LZT\n"
                                  L"Micromanometer_Serial_Number: G-7\n"
                                  L"Manual_Test_Micromanometer_Calibration_Date_QAR_Univ: 20261211\n"
                                  L"Manual_Test_Micromanometer_Calibration_Date_Local: 11/12/2026\n");
    // Writing also fills the gauge model text from its index.
    EXPECT_EQ(Eq().m_strGaugeModel, L"LZT");
}

TEST_F(EquipmentTest, TheDefaultsFileIsWrittenByteForByteAndReadBack)
{
    Eq().m_chFanCode = L'5';
    Eq().m_strFanSerial = L"S-12";
    Eq().m_strGaugeModel = L"RQ10";
    Eq().m_strGaugeSerial = L"G-3";
    Eq().m_strCalDateUniv = L"20250301";
    // Returns true on success. The file is UTF-16LE with no byte-order mark; the heading ends in
    // CR LF, each key line in LF, and there is no local-date line.
    ASSERT_TRUE(Eq().WriteDefaultsFile());
    EXPECT_EQ(ReadBytes(Path()), Utf16Bytes(L"Default Equipment Info\r\n"
                                            L"Build_Fan_Model: 5\n"
                                            L"Fan_Serial_Number: S-12\n"
                                            L"Micromanometer_Model: RQ10\n"
                                            L"Micromanometer_Serial_Number: G-3\n"
                                            L"Manual_Test_Micromanometer_Calibration_Date_QAR_Univ: 20250301\n"));

    Eq().ClearData();
    Eq().m_strCalDateUniv.Empty();
    // Reading back sets the fan index from the code ('5' is index 1), moves the calibration row to
    // match, finds gauge index 2 from "RQ10", and rebuilds the local date from the universal one.
    Eq().ReadDefaultsFile();
    EXPECT_EQ(Eq().m_chFanCode, L'5');
    EXPECT_EQ(Eq().m_nFanIndex, 1);
    EXPECT_EQ(Cal().m_nFanRow, 1);
    EXPECT_EQ(Eq().m_strFanSerial, L"S-12");
    EXPECT_EQ(Eq().m_strGaugeModel, L"RQ10");
    EXPECT_EQ(Eq().m_nGaugeModel, 2);
    EXPECT_EQ(Eq().m_strGaugeSerial, L"G-3");
    EXPECT_EQ(Eq().m_strCalDateUniv, L"20250301");
    EXPECT_EQ(Eq().m_strCalDateLocal, CSimbrel1View::FormatDateKeyLocal(L"20250301"));
    EXPECT_FALSE(Eq().m_strCalDateLocal.IsEmpty());
    // A successful write and read show no message.
    EXPECT_TRUE(m_answerer.messages.empty());
}

TEST_F(EquipmentTest, ReadingMissingAndUnknownValues)
{
    struct Case {
        bool bDefaultsFile;
        const wchar_t* pszText;
        wchar_t chFan;
        int nFanIndex;
        const wchar_t* pszGauge;
        int nGauge;
        const wchar_t* pszDate;
    };
    const Case cases[] = {
        // A test file without the fan key has fan '3'; a defaults file '?'.
        {false, L"Fan_Serial_Number: X\r\n", L'3', 0, L"RQ40", 1, L""},
        {true, L"Default Equipment Info\r\nFan_Serial_Number: X\n", L'?', -1, L"RQ40", 1, L""},
        {false, L"Build_Fan_Model: Z\r\nMicromanometer_Model: DG9\r\n", L'Z', -1, L"DG9", 1, L""},
        {false, L"Build_Fan_Model: B\r\nMicromanometer_Model: RQ80\r\n", L'B', 4, L"RQ80", 0, L""},
        // The older date key, read only when the newer one is empty.
        {false, L"Manual_Test_Micromanometer_Calibration_Date: 20200115\r\n", L'3', 0, L"RQ40", 1, L"20200115"},
        {false,
         L"Manual_Test_Micromanometer_Calibration_Date_QAR_Univ: 20210101\r\n"
         L"Manual_Test_Micromanometer_Calibration_Date: 20200115\r\n",
         L'3', 0, L"RQ40", 1, L"20210101"},
        {true, L"Default Equipment Info\r\nManual_Test_Micromanometer_Calibration_Date: 20200115\n", L'?', -1,
         L"RQ40", 1, L""},
    };
    for (const Case& c : cases) {
        // Reset to 3 in each case, so an unknown fan (index -1) can be seen to leave the row
        // untouched.
        Cal().m_nFanRow = 3;
        if (c.bDefaultsFile) {
            // Defaults-file cases go through the file on disk; the others go through the test file
            // text.
            ASSERT_TRUE(WriteBytes(Path(), Utf16Bytes(c.pszText)));
            Eq().ReadDefaultsFile();
        } else {
            V()->m_strFileText = c.pszText;
            Eq().ReadFromFile();
        }
        EXPECT_EQ(Eq().m_chFanCode, c.chFan) << c.pszText;
        EXPECT_EQ(Eq().m_nFanIndex, c.nFanIndex) << c.pszText;
        // An unknown fan leaves the calibration's row as it was.
        EXPECT_EQ(Cal().m_nFanRow, c.nFanIndex == -1 ? 3 : c.nFanIndex) << c.pszText;
        EXPECT_EQ(Cal().AnyCustomForCurrentFan(), 0);
        EXPECT_EQ(Eq().m_strGaugeModel, c.pszGauge) << c.pszText;
        EXPECT_EQ(Eq().m_nGaugeModel, c.nGauge) << c.pszText;
        EXPECT_EQ(Eq().m_strCalDateUniv, c.pszDate) << c.pszText;
    }

    // What was read is written back unchanged.
    SetManual(true);
    V()->m_strFileText = L"Build_Fan_Model: Z\r\nMicromanometer_Model: DG9\r\n";
    Eq().ReadFromFile();
    const CString strSection = Eq().WriteToFile();
    // The section's first line keeps the unknown fan code as read.
    EXPECT_EQ(strSection.Left(strSection.Find(L'\n') + 1), L"Build_Fan_Model: Z\n");
    EXPECT_NE(strSection.Find(L"\nMicromanometer_Model: DG9\n"), -1);
    // A defaults file with no fan key reads as '?', and that '?' is written back.
    ASSERT_TRUE(WriteBytes(Path(), Utf16Bytes(L"Default Equipment Info\r\nFan_Serial_Number: X\n")));
    Eq().ReadDefaultsFile();
    ASSERT_TRUE(Eq().WriteDefaultsFile());
    EXPECT_NE(ReadBytes(Path()).find(Utf16Bytes(L"\nBuild_Fan_Model: ?\n")), std::string::npos);
}

TEST_F(EquipmentTest, ACalibrationDateThatIsNoDateGivesNoLocalDate)
{
    // The cases are month 13, seven digits, letters, and February 30. Each keeps its universal
    // text while the local date stays empty.
    for (const wchar_t* pszDate : {L"20261332", L"2026121", L"abcdefgh", L"20260230"}) {
        V()->m_strFileText = CString(L"Manual_Test_Micromanometer_Calibration_Date_QAR_Univ: ") + pszDate + L"\r\n";
        Eq().ReadFromFile();
        EXPECT_EQ(Eq().m_strCalDateUniv, pszDate);
        EXPECT_EQ(Eq().m_strCalDateLocal, L"") << pszDate;
    }
}

TEST_F(EquipmentTest, ADefaultsFileThatCannotBeWrittenIsReportedAndTheOldOneStays)
{
    const std::string old = Utf16Bytes(L"Default Equipment Info\r\nBuild_Fan_Model: A\n");
    // A read-only old file, so that the write must fail.
    ASSERT_TRUE(WriteBytes(Path(), old));
    ::SetFileAttributesW(Path().c_str(), FILE_ATTRIBUTE_READONLY);
    m_answerer.ReplyToMessage(IDOK, L"DefaultEquipmentInfo.dat");
    Eq().m_chFanCode = L'B';
    // The failed write returns false and shows one message naming the full path. The old bytes
    // stay, and no ".new" file is left beside them.
    EXPECT_FALSE(Eq().WriteDefaultsFile());
    ASSERT_EQ(m_answerer.messages.size(), 1u);
    EXPECT_NE(m_answerer.messages[0].text.find(Path()), std::wstring::npos);
    EXPECT_EQ(ReadBytes(Path()), old);
    EXPECT_EQ(::GetFileAttributesW((Path() + L".new").c_str()), INVALID_FILE_ATTRIBUTES);

    // A folder of that name: neither read nor written, both told.
    ::SetFileAttributesW(Path().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(Path().c_str());
    // A folder at the file's path can be neither opened for reading nor written.
    ASSERT_TRUE(::CreateDirectoryW(Path().c_str(), nullptr));
    m_answerer.ReplyToMessage(IDOK, L"DefaultEquipmentInfo.dat file could not be opened: ");
    Eq().m_strFanSerial = L"kept";
    // The failed read shows its message and leaves the held serial as it was.
    Eq().ReadDefaultsFile();
    EXPECT_EQ(Eq().m_strFanSerial, L"kept");
    m_answerer.ReplyToMessage(IDOK, L"DefaultEquipmentInfo.dat");
    EXPECT_FALSE(Eq().WriteDefaultsFile());
    // Three messages in all: the read-only write, the folder read, and the folder write.
    EXPECT_EQ(m_answerer.messages.size(), 3u);

    // No file at all: nothing read, nothing told.
    ::RemoveDirectoryW(Path().c_str());
    // A missing file is not an error: nothing is read and nothing is shown.
    Eq().ReadDefaultsFile();
    EXPECT_EQ(Eq().m_strFanSerial, L"kept");
    EXPECT_EQ(m_answerer.messages.size(), 3u);
}

TEST_F(EquipmentTest, TableLookUps)
{
    // The fan codes in index order, 0 to 4, checked in both directions.
    const wchar_t codes[] = {L'3', L'5', L'4', L'A', L'B'};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CEquipmentInfoDialogIntl::GetFanIndex(codes[i]), i);
        EXPECT_EQ(CEquipmentInfoDialogIntl::GetFanCode(i), codes[i]);
    }
    // Lower-case 'a' is not found. An index out of range gives '3', the code at index 0.
    EXPECT_EQ(CEquipmentInfoDialogIntl::GetFanIndex(L'a'), -1);
    EXPECT_EQ(CEquipmentInfoDialogIntl::GetFanCode(-1), L'3');
    EXPECT_EQ(CEquipmentInfoDialogIntl::GetFanCode(5), L'3');
    EXPECT_EQ(CEquipmentInfoDialogIntl::GetGaugeModelIndex(L"rq80"), 1);
    EXPECT_EQ(CEquipmentInfoDialogIntl::GetGaugeModelIndex(L"LZT"), 3);
    EXPECT_EQ(CEquipmentInfoDialogIntl::GetGaugeModelName(4), L"");
    EXPECT_EQ(CEquipmentInfoDialogIntl::GetGaugeModelName(0), L"RQ80");
}

// ---------------------------------------------------------------------------
// The dialog.

TEST_F(EquipmentTest, AnotherFanWithoutTestsChangesAtOnceAndEmptiesItsSerial)
{
    Eq().m_strFanSerial = L"old";
    // Each step runs on the open dialog in turn. The fan starts at index 2 ('4'). Choosing it
    // again changes nothing, while choosing index 3 empties the serial. The gauge stays hidden
    // because the method is 'A'.
    const INT_PTR nResult = Run({
        [](HWND h) { Choose(h, IDC_EQUIP_FAN, 2); },   // the same fan: nothing
        [](HWND h) {
            EXPECT_EQ(ItemText(h, IDC_EQUIP_FAN_SERIAL), L"old");
            Choose(h, IDC_EQUIP_FAN, 3);
        },
        [](HWND h) {
            EXPECT_EQ(ItemText(h, IDC_EQUIP_FAN_SERIAL), L"");
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDC_EQUIP_GAUGE)));
            TypeInto(h, IDC_EQUIP_FAN_SERIAL, L"AV-9");
            ClickButton(h, IDOK);
        },
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Eq().m_chFanCode, L'A');
    EXPECT_EQ(Eq().m_nFanIndex, 3);
    EXPECT_EQ(Cal().m_nFanRow, 3);
    EXPECT_EQ(Eq().m_strFanSerial, L"AV-9");
    // Without completed tests the fan change asks nothing.
    EXPECT_TRUE(m_answerer.programMessages.empty());
}

TEST_F(EquipmentTest, AnotherFanWithCompletedTestsAsksFirst)
{
    // No keeps fan '4' and the test. Yes switches to '3' and clears the completed tests.
    for (INT_PTR nAnswer : {IDNO, IDYES}) {
        Eq().ClearData();
        CompleteATest();
        m_answerer.programMessages.clear();
        // Answers the message that a change clears data, matched on its "fan type" text.
        m_answerer.ReplyToProgramMessage(IDS_MSG_CHANGE_CLEARS_DATA, nAnswer, L"fan type");
        int nSelected = -2;
        Run({
            [](HWND h) { Choose(h, IDC_EQUIP_FAN, 0); },
            [&](HWND h) {
                // Read after the answer: on No the combo has gone back to index 2.
                nSelected = static_cast<int>(::SendDlgItemMessageW(h, IDC_EQUIP_FAN, CB_GETCURSEL, 0, 0));
                ClickButton(h, IDOK);
            },
        });
        ASSERT_EQ(m_answerer.programMessages.size(), 1u);
        EXPECT_EQ(m_answerer.programMessages[0].nIcon, 176);
        EXPECT_EQ(m_answerer.programMessages[0].nHelpTopic, 105);
        if (nAnswer == IDNO) {
            EXPECT_EQ(nSelected, 2);
            EXPECT_EQ(Eq().m_chFanCode, L'4');
            EXPECT_EQ(Store().m_CompletedTests[kDepress], 1);
        } else {
            EXPECT_EQ(nSelected, 0);
            EXPECT_EQ(Eq().m_chFanCode, L'3');
            EXPECT_EQ(Store().m_CompletedTests[kDepress], 0);
        }
    }
}

TEST_F(EquipmentTest, ACalibrationEditWithCompletedTestsIsKeptOnlyWhenConfirmed)
{
    // The factory value at row 2, the opening fan's row, field 0, to compare after Cancel.
    const CString strFactory = Cal().m_strFanC[2][0];
    for (INT_PTR nAnswer : {IDCANCEL, IDOK}) {
        CompleteATest();
        m_answerer.programMessages.clear();
        // The editor runs inside the click: nothing may follow it as a step.
        Run({
                [](HWND h) {
                    // The calibration editor runs modally inside this click, so OK is clicked in
                    // the same step.
                    ClickButton(h, IDC_EQUIP_CALIBRATION);
                    ClickButton(h, IDOK);
                },
            },
            [&] {
                // The editor types 123.4 and confirms. The answer to the calibration-changed
                // message then decides whether the edit stays.
                m_answerer.RunDialog(CFanCalibrationDialog::IDD, m_calibrationDriver.Run({
                    [](HWND h) {
                        TypeInto(h, IDC_FANCAL_C_RING0, L"123.4");
                        ClickButton(h, IDOK);
                    },
                }));
                m_answerer.ReplyToProgramMessage(IDS_EQUIP_CALIBRATION_CHANGED, nAnswer);
            });
        ASSERT_EQ(m_answerer.programMessages.size(), 1u);
        EXPECT_EQ(m_answerer.programMessages[0].nKind, 1);
        // Cancel restores both the text and the number, leaves the flag at 0, and keeps the test.
        // OK keeps 123.4, sets the flag, and clears the tests.
        if (nAnswer == IDCANCEL) {
            EXPECT_EQ(Cal().m_strFanC[2][0], strFactory);
            EXPECT_EQ(Cal().m_dFanC[2][0], CSimbrel1View::TextToDouble(strFactory));
            EXPECT_EQ(Eq().m_bCalibrationChanged, 0);
            EXPECT_EQ(Store().m_CompletedTests[kDepress], 1);
        } else {
            EXPECT_EQ(Cal().m_dFanC[2][0], 123.4);
            EXPECT_EQ(Eq().m_bCalibrationChanged, 1);
            EXPECT_EQ(Store().m_CompletedTests[kDepress], 0);
        }
    }
}

TEST_F(EquipmentTest, CancelTakesBackFanSerialsGaugeDateAndTheOpeningFansCalibration)
{
    // A manual test, so the gauge controls are shown (checked in the first step).
    SetManual(true);
    Eq().m_strFanSerial = L"F-1";
    Eq().m_strGaugeSerial = L"G-1";
    Eq().m_strCalDateUniv = L"20240102";
    Eq().m_strCalDateLocal = CSimbrel1View::FormatDateKeyLocal(L"20240102");
    // The opening fan's calibration, saved to compare after Cancel.
    const CString strC = Cal().m_strFanC[2][0];
    const double dC = Cal().m_dFanC[2][0];
    bool bGaugeShown = false;
    const INT_PTR nResult = Run({
        [&](HWND h) {
            bGaugeShown = ::IsWindowVisible(::GetDlgItem(h, IDC_EQUIP_GAUGE)) != FALSE;
            SaveScreenshot(h, L"equipment-dialog-manual");
        },
        // The editor runs inside the click: the rest follows in the same step.
        [](HWND h) {
            // The editor sets 150 on the opening fan's row. With no tests the fan then changes at
            // once, and choosing gauge 3 empties its serial before a new one is typed.
            ClickButton(h, IDC_EQUIP_CALIBRATION);
            Choose(h, IDC_EQUIP_FAN, 4);
            TypeInto(h, IDC_EQUIP_FAN_SERIAL, L"F-2");
            Choose(h, IDC_EQUIP_GAUGE, 3);
            EXPECT_EQ(ItemText(h, IDC_EQUIP_GAUGE_SERIAL), L"");
            TypeInto(h, IDC_EQUIP_GAUGE_SERIAL, L"G-2");
            ClickButton(h, IDCANCEL);
        },
    }, [&] {
        m_answerer.RunDialog(CFanCalibrationDialog::IDD, m_calibrationDriver.Run({
            [](HWND h) {
                TypeInto(h, IDC_FANCAL_C_RING0, L"150");
                ClickButton(h, IDOK);
            },
        }));
    });
    // After Cancel, everything taken back matches its opening value: fan '4' at index 2, the row,
    // both serials, gauge index 1 with "RQ40", the date, and the calibration.
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_TRUE(bGaugeShown);
    EXPECT_EQ(Eq().m_chFanCode, L'4');
    EXPECT_EQ(Eq().m_nFanIndex, 2);
    EXPECT_EQ(Cal().m_nFanRow, 2);
    EXPECT_EQ(Eq().m_strFanSerial, L"F-1");
    EXPECT_EQ(Eq().m_nGaugeModel, 1);
    EXPECT_EQ(Eq().m_strGaugeModel, L"RQ40");
    EXPECT_EQ(Eq().m_strGaugeSerial, L"G-1");
    EXPECT_EQ(Eq().m_strCalDateUniv, L"20240102");
    EXPECT_EQ(Cal().m_strFanC[2][0], strC);
    EXPECT_EQ(Cal().m_dFanC[2][0], dC);
    EXPECT_EQ(Cal().AnyCustomForCurrentFan(), 0);
    EXPECT_EQ(Eq().m_bCalibrationChanged, 0);
}

TEST_F(EquipmentTest, OkWithSetAsDefaultsWritesTheDefaultsFile)
{
    const INT_PTR nResult = Run({
        [](HWND h) {
            TypeInto(h, IDC_EQUIP_FAN_SERIAL, L"D-5");
            // A sent BN_CLICKED doesn't change the check state, so the check is set directly. OK
            // then reads it into m_bSetAsDefaults and writes the defaults file.
            ClickButton(h, IDC_EQUIP_SET_AS_DEFAULTS);
            ::SendDlgItemMessageW(h, IDC_EQUIP_SET_AS_DEFAULTS, BM_SETCHECK, BST_CHECKED, 0);
            ClickButton(h, IDOK);
        },
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Eq().m_bSetAsDefaults, TRUE);
    EXPECT_NE(ReadBytes(Path()).find(Utf16Bytes(L"\nFan_Serial_Number: D-5\n")), std::string::npos);
}

// Every part of the equipment of a manual test saved, cleared as New Test
// clears, and opened again.
TEST_F(EquipmentTest, TheEquipmentComesBackFromASavedTestFile)
{
    // Title and open flag stand in the state a test has before Save As. Both slots are manual, so
    // the gauge and date lines are saved.
    V()->m_strTestTitle = L"Untitled";
    V()->m_bTestOpen = 1;
    SetManual(true);
    Settings().m_chMethodLetter[0] = L'M';
    Eq().m_chFanCode = L'B';
    Eq().m_strFanSerial = L"B-77";
    Eq().m_nGaugeModel = 0;
    Eq().m_strGaugeModel = L"RQ80";
    Eq().m_strGaugeSerial = L"G-88";
    Eq().m_strCalDateUniv = L"20230405";
    Eq().m_strCalDateLocal = CSimbrel1View::FormatDateKeyLocal(L"20230405");
    const std::wstring path = m_folder + L"equipment.bld";
    // The file dialog that Save As opens is answered with this path.
    m_answerer.ReplyToFileDialog(path);
    V()->m_bSaveAsTest = 1;
    ASSERT_EQ(V()->SaveFileAs(), CSimbrel1View::kSaveWritten);
    // Clears as New Test does. The universal date is emptied by hand, as in SetUp, so a date found
    // later must come from the file.
    V()->ClearAllRecords();
    Eq().m_strCalDateUniv.Empty();
    // Fan '4' here shows the clearing reached the equipment before the file is opened.
    ASSERT_EQ(Eq().m_chFanCode, L'4');
    // Opening the saved file must bring back every equipment value, the local date rebuilt from
    // the universal one.
    V()->OpenFile(0, path.c_str());
    EXPECT_EQ(Eq().m_chFanCode, L'B');
    EXPECT_EQ(Eq().m_nFanIndex, 4);
    EXPECT_EQ(Eq().m_strFanSerial, L"B-77");
    EXPECT_EQ(Eq().m_strGaugeModel, L"RQ80");
    EXPECT_EQ(Eq().m_nGaugeModel, 0);
    EXPECT_EQ(Eq().m_strGaugeSerial, L"G-88");
    EXPECT_EQ(Eq().m_strCalDateUniv, L"20230405");
    EXPECT_EQ(Eq().m_strCalDateLocal, CSimbrel1View::FormatDateKeyLocal(L"20230405"));
}
