// Opening test and configuration files: decoding, versions, the files this
// program and older editions wrote, hostile and damaged files (refused with
// the open test left whole, or opened with the values they hold), the two
// open commands and the real file-open dialog.
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/DeviationsFromStandard.h"
#include "calc/FanCalibrationDialog.h"
#include "calc/ZoneDataDialog.h"
#include "pages/BusinessInfoDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "pages/TemperatureAndAltitudeEntry.h"
#include "pages/TemperatureAndBarometricPressure.h"
#include "pages/TemperatureEntryDialog.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/FixturePath.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The committed fixtures, in the source tree (a Unix path that Wine shows
// under drive Z:).
std::string Fixture(const wchar_t* pszName)
{
    // Reads a committed fixture from the app/files folder of the source tree. An empty result
    // marks the test failed but is still returned, so the caller goes on with an empty file.
    const std::string bytes = ReadBytes(FixturePath(std::wstring(L"app/files/") + pszName));
    EXPECT_FALSE(bytes.empty()) << CString(pszName).ToAnsi();
    return bytes;
}

// Prefixes the little-endian byte-order mark FF FE, then appends the wide characters' bytes in
// memory order, two bytes per unit. For example, L"K:" becomes the six bytes FF FE 4B 00 3A 00.
std::string Utf16(const std::wstring& text)
{
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Always skips the first two bytes as a byte-order mark, whatever they hold. It then pairs each
// low byte with the next high byte. An odd last byte is dropped because the loop needs i + 1
// inside the string, so "\xFF\xFEK\0:" decodes to L"K".
std::wstring DecodeUtf16(const std::string& bytes)
{
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

// A UTF-16 fixture with one text replaced.
std::string Edited(const std::string& bytes, const std::wstring& from, const std::wstring& to)
{
    // Only the first occurrence is replaced. When the text is missing, the check fails and the
    // fixture comes back unchanged, re-encoded with a mark. The input must begin with a mark,
    // since DecodeUtf16 drops its first two bytes.
    std::wstring text = DecodeUtf16(bytes);
    const size_t nAt = text.find(from);
    EXPECT_NE(nAt, std::wstring::npos) << CString(from.c_str()).ToAnsi();
    if (nAt != std::wstring::npos)
        text.replace(nAt, from.size(), to);
    return Utf16(text);
}

// Ends the whole test program when an opening hangs, so that a hang fails
// the run at once instead of waiting for the runner's time-out.
class CWatchdog {
public:
    // The thread wakes every 100 ms for at most nSeconds * 10 wakes; 60 s gives 600. When the flag
    // is still unset, it prints to stderr and calls _Exit(3). That skips destructors and exit
    // handlers, so a hung main thread cannot hold the process open.
    explicit CWatchdog(int nSeconds)
        : m_thread([this, nSeconds] {
              for (int i = 0; i < nSeconds * 10 && !m_bDone; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (!m_bDone) {
                  std::fprintf(stderr, "watchdog: an opening took more than %d s\n", nSeconds);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    // Setting the flag first lets the thread leave its loop at its next wake. The join therefore
    // waits at most about 100 ms.
    ~CWatchdog()
    {
        m_bDone = true;
        m_thread.join();
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

private:
    // Declared before m_thread so that it is initialised before the thread that reads it starts.
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};

// Each test works on a view and a scratch folder set up by ViewFileTest. TearDown closes every
// page before the base teardown runs.
class FileOpeningTest : public ViewFileTest {
protected:
    FileOpeningTest() : ViewFileTest(L"FileOpeningView", L"FileOpening") {}

    void TearDown() override
    {
        V()->CloseAllPages();
        ViewFileTest::TearDown();
    }

    // m_folder ends in a separator, so the name is appended directly; the folder case below trims
    // that last character. The full path is returned so a case can open what it wrote.
    std::wstring Put(const wchar_t* pszName, const std::string& bytes) const
    {
        const std::wstring path = m_folder + pszName;
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    // Opens a file and saves it as a test through the save dialog; the
    // bytes saved.
    std::string SaveOpened(const std::wstring& path, const std::wstring& target)
    {
        // The dialog reply is queued before SaveFileAs so the answerer can serve the save dialog
        // the call shows. m_bSaveAsTest is set so the file is saved as a test. The save must
        // report kSaveWritten, and the pages are closed before the written bytes are read back.
        Open(path);
        m_answerer.ReplyToFileDialog(target);
        V()->m_bSaveAsTest = 1;
        EXPECT_EQ(V()->SaveFileAs(), CSimbrel1View::kSaveWritten);
        V()->CloseAllPages();
        return ReadBytes(target);
    }
    // Opens as the start-up file does; live readings must come back on.
    void Open(const std::wstring& path)
    {
        // Live readings are switched on before the opening and must be on again after it, whether
        // the file was accepted or refused.
        g_bLiveReadings = 1;
        V()->OpenFile(0, path.c_str());
        EXPECT_EQ(g_bLiveReadings, 1);
    }
    // Exactly one new message must have appeared since nShownBefore, using the ASSERT so that
    // back() is valid. It must carry the given text ID (0 for a literal text), the exclamation
    // icon, kind 0 and help topic 255.
    void ExpectRefused(size_t nShownBefore, UINT nIDText)
    {
        ASSERT_EQ(m_answerer.programMessages.size(), nShownBefore + 1);
        const auto& shown = m_answerer.programMessages.back();
        EXPECT_EQ(shown.nIDText, nIDText);
        EXPECT_EQ(shown.nIcon, IDI_MESSAGE_EXCLAMATION);
        EXPECT_EQ(shown.nKind, 0);
        EXPECT_EQ(shown.nHelpTopic, 255);
    }
};

// Bytes placed so that the last one stands right before a page the process
// may not read: reading one byte too far ends the test program.
class CGuardedBytes {
public:
    // Worked case with 4096-byte pages and 8 bytes: (8 + 4095) / 4096 + 1 = 2 pages, the second is
    // made no-access, and the bytes sit in the last 8 bytes of the first. Empty input gives one
    // page and m_pBytes at its start, so any read at all faults. With exactly 4096 bytes, 2 pages
    // are taken and the bytes fill the first one.
    explicit CGuardedBytes(const std::string& bytes)
    {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        const size_t nPage = info.dwPageSize;
        const size_t nPages = (bytes.size() + nPage - 1) / nPage + 1;
        m_pBase = static_cast<BYTE*>(::VirtualAlloc(nullptr, nPages * nPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD dwOld = 0;
        ::VirtualProtect(m_pBase + (nPages - 1) * nPage, nPage, PAGE_NOACCESS, &dwOld);
        // The bytes end exactly at the no-access page, so the first byte past the given size is
        // unreadable.
        m_pBytes = m_pBase + (nPages - 1) * nPage - bytes.size();
        std::copy(bytes.begin(), bytes.end(), m_pBytes);
    }
    // With MEM_RELEASE the size must be 0, and the whole reservation taken in the constructor is
    // freed.
    ~CGuardedBytes() { ::VirtualFree(m_pBase, 0, MEM_RELEASE); }
    CGuardedBytes(const CGuardedBytes&) = delete;
    CGuardedBytes& operator=(const CGuardedBytes&) = delete;
    const BYTE* Get() const { return m_pBytes; }

private:
    BYTE* m_pBase = nullptr;
    BYTE* m_pBytes = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Decoding, versions, and what makes a file acceptable.

TEST_F(FileOpeningTest, DecodesUtf16AndEightBitTextWithinItsBytes)
{
    // The cases set the decoding rules. Marks are dropped, even two of them. Unmarked text is
    // UTF-16 only when it begins Q\0A\0R\0; otherwise each byte is its own code unit. A zero unit
    // ends the text. "Q\0A\0R" is too short to be UTF-16, so it is read as 8-bit, and its zero
    // byte after Q leaves L"Q".
    const struct {
        const char* name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"byte-order mark", std::string("\xFF\xFEQ\0A\0R\0", 8), L"QAR"},
        {"two byte-order marks both dropped", std::string("\xFF\xFE\xFF\xFEK\0:\0", 8), L"K:"},
        {"UTF-16 without mark beginning QAR", std::string("Q\0A\0R\0S\0", 8), L"QARS"},
        {"8-bit text beginning QAR", "QARSEAL_Version: 3", L"QARSEAL_Version: 3"},
        {"odd length drops the last byte", std::string("\xFF\xFEK\0:\0X", 7), L"K:"},
        {"QAR in three bytes is 8-bit", "QAR", L"QAR"},
        {"two UTF-16 units are too few to be QAR", std::string("Q\0A\0R", 5), L"Q"},
        {"empty file", "", L""},
        {"one byte", "A", L"A"},
        {"byte-order mark only", "\xFF\xFE", L""},
        {"a zero unit ends the text", std::string("\xFF\xFE" "A\0\0\0B\0", 8), L"A"},
        {"a zero byte ends 8-bit text", std::string("AB\0C", 4), L"AB"},
        {"8-bit bytes are their own codes", "Ren\xE9\r\n\x80\xFF", L"Ren\u00E9\r\n\u0080\u00FF"},
        {"big-endian mark is no mark", std::string("\xFE\xFF\0Q\0A", 6), L"\u00FE\u00FF"},
        {"UTF-8 is read as 8-bit", "m\xC2\xB3", L"m\u00C2\u00B3"},
        {"surrogate pairs kept", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), L"\xD83D\xDE00"},
        {"CR LF kept", std::string("\xFF\xFEK\0\r\0\n\0", 8), L"K\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CGuardedBytes guarded(c.bytes);
        // Each case sits in guarded memory, so reading past the given size ends the program
        // instead of passing unnoticed.
        V()->LoadFileText(guarded.Get(), c.bytes.size());
        EXPECT_EQ(V()->m_strFileText.str(), c.expected);
    }
}

TEST_F(FileOpeningTest, VersionFromTheFirstFilledVersionKey)
{
    const struct {
        const char* name;
        const wchar_t* text;
        int nVersion;
        const wchar_t* tag;
        int bNewFormat;
    } cases[] = {
        {"last old layout", L"QARSEAL_Vudadar_Version: 3.7.2.0\n", 3070200, L"QSE 3.7.2.0", 0},
        {"first new layout", L"QARSEAL_Vudadar_Version: 3.7.2.1\n", 3070201, L"QSE 3.7.2.1", 1},
        {"ISO key", L"QARSEAL_Vudadar_ISO_Version: 5.1.1.0\n", 5010100, L"QSE 5.1.1.0", 1},
        {"empty first key yields to a later one", L"QARSEAL_Version: \nQARVENTO_Version: 5.1.0.12\n", 5010012,
         L"QV 5.1.0.12", 1},
        {"table order, not text order", L"QARVENTO_Version: 4.0.0.0\nQARSEAL_Version: 3.0.0.0\n", 3000000,
         L"QS 3.0.0.0", 0},
        {"two parts", L"QARSEAL_Version: 5.1\n", 1, L"QS 5.1", 0},
        {"three parts", L"QARSEAL_Version: 3.7.2\n", 702, L"QS 3.7.2", 0},
        {"a huge part saturates", L"QARSEAL_Version: 999999999999.1.1.1\n", INT_MAX, L"QS 999999999999.1.1.1", 1},
        {"a huge inner part saturates", L"QARSEAL_Version: 1.99999999999.1.1\n", INT_MAX, L"QS 1.99999999999.1.1", 1},
        {"no version key keeps the tag", L"Test_Date: x\n", 0, L"previous", 0},
        {"a version cut before its line break", L"QARSEAL_Version: 3.7.2.1", 0, L"previous", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V()->m_strFileText = c.text;
        // The tag is primed with a marker so the cases can show it untouched when no version is
        // found.
        V()->m_strFileVersionTag = L"previous";
        EXPECT_EQ(V()->GetFileVersionNumber(), c.nVersion);
        EXPECT_EQ(V()->m_strFileVersionTag.str(), c.tag);
        EXPECT_EQ(V()->IsNewFormatFile(), c.bNewFormat);
    }
}

TEST_F(FileOpeningTest, TestDateKeyAnywhereAndCountsWithinTheStore)
{
    // Any "Test_Date:" or "Test_Date_QAR_Univ:" makes a test file, even inside another value. The
    // match is case-sensitive and needs the colon, so Test_Date_Local and Test_date do not count.
    // Completed-test counts must lie in 0..32 and entry counts in 0..128, with or without the P_
    // and D_ prefixes. Text that is not a number reads as 0.
    const struct {
        const char* name;
        const wchar_t* text;
        int bTestFile;
        const wchar_t* beyond;   // the count key refused, or nullptr
    } cases[] = {
        {"universal date key", L"Test_Date_QAR_Univ: 20240612\n", 1, nullptr},
        {"free-text date key", L"Test_Date: June\n", 1, nullptr},
        {"inside a value counts too", L"Comments: see Test_Date: below\n", 1, nullptr},
        {"no date key", L"Test_Date_Local: 6/12/2024\nTest_date: x\n", 0, nullptr},
        {"32 tests and 128 entries fit", L"D_Completed_Tests: 32\nP_Station_count: 128\n", 0, nullptr},
        {"33 tests", L"D_Completed_Tests: 33\n", 0, L"D_Completed_Tests:"},
        {"negative tests", L"P_Completed_Tests: -1\n", 0, L"P_Completed_Tests:"},
        {"more tests than an int holds", L"Completed_Tests: 99999999999\n", 0, L"Completed_Tests:"},
        {"129 entries", L"P_Station_count: 129\n", 0, L"P_Station_count:"},
        {"negative entries (old layout)", L"Station_count: -5\n", 0, L"Station_count:"},
        {"text reads as 0", L"D_Station_count: many\nD_Completed_Tests: \n", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V()->m_strFileText = c.text;
        EXPECT_EQ(V()->IsTestFile(), c.bTestFile);
        const wchar_t* pszBeyond = CSimbrel1View::FindCountBeyondStore(V()->m_strFileText);
        // A null result is compared as an empty string, matching the cases' nullptr.
        EXPECT_EQ(CString(pszBeyond != nullptr ? pszBeyond : L"").str(), c.beyond != nullptr ? c.beyond : L"");
    }
}

// ---------------------------------------------------------------------------
// Files this program and older editions wrote.

TEST_F(FileOpeningTest, FixturesOpenWithTheValuesTheyHold)
{
    // The expected zone texts are loaded from the resources, so the checks do not depend on their
    // wording.
    const CString strOutside = [] {
        CString str;
        str.LoadString(IDS_ZONE_REF_OUT);
        return str;
    }();
    const CString strInside = [] {
        CString str;
        str.LoadString(IDS_ZONE_REF_IN);
        return str;
    }();
    // Each row opens one fixture under a given name. The expected fields are: version number and
    // tag, layout, current direction, completed tests per direction, standard, method letters,
    // flow units, title, whether deviations go in the report, and a text the loaded file holds. An
    // optional callback does extra checks.
    const struct {
        const wchar_t* fixture;
        const wchar_t* savedAs;
        int nVersion;
        const wchar_t* tag;
        int bNewFormat;
        int nDirection;
        int nTests[2];
        int nStandard;
        wchar_t chMethod[2];
        const wchar_t* flowUnit[2];
        const wchar_t* title;
        int bIncludeDeviations;
        const wchar_t* loadedContains;
        std::function<void(CSimbrel1View*)> more;
    } cases[] = {
        {L"astm-both-directions.bld", L"astm-both-directions.bld", 5010100, L"QSE 5.1.1.0", 1, 1, {2, 3}, 2,
         {L'A', L'A'}, {L"m³/h", L"m³/h"}, L"astm-both-directions", 1, L"Comments: Windy afternoon\n",
         [&](CSimbrel1View* pView) {
             // The fan calibration is read again after its factory values.
             EXPECT_EQ(pView->m_pFanCalibration->m_bCustomC[0][0], 1);
             // 2400 is the calibration value the fixture holds, not the factory one.
             EXPECT_DOUBLE_EQ(pView->m_pFanCalibration->m_dFanC[0][0], 2400.0);
             EXPECT_EQ(pView->m_pSettings->m_chDirectionLetter[0], L'P');
             EXPECT_EQ(pView->m_pSettings->m_chDirectionLetter[1], L'D');
             EXPECT_EQ(pView->m_pZoneData->GetReferenceText(0, 1), strInside);
             EXPECT_EQ(pView->m_pZoneData->GetReferenceText(1, 1), strOutside);
         }},
        {L"iso-export-pressurization.bld", L"iso-export-pressurization.bld", 5010100, L"QSE 5.1.1.0", 1, 0, {1, 0}, 3,
         {L'S', L'S'}, {L"l/s", L"l/s"}, L"iso-export-pressurization", 0, L"\r\nQARMIX_Export: True\r\n",
         [](CSimbrel1View* pView) {
             EXPECT_EQ(pView->m_bExportedFile, 1);
             EXPECT_EQ(pView->m_pBusinessInfo->m_strBusinessName, CString(L"Airtight Testing Ltd."));
             EXPECT_EQ(pView->m_pEquipment->m_strFanSerial, CString(L"1234"));
             EXPECT_EQ(pView->m_pEquipment->m_strGaugeModel, CString(L"RQ40"));
         }},
        {L"en13829-configuration.cfa", L"en13829-configuration.cfa", 5010100, L"QSE 5.1.1.0", 1, 0, {0, 0}, 1,
         {L'M', L'M'}, {L"cfm", nullptr}, L"Untitled", 1, L"Template for row houses", nullptr},
        {L"en13829-configuration.cfa", L"HOUSE.CFA", 5010100, L"QSE 5.1.1.0", 1, 0, {0, 0}, 1, {L'M', L'M'},
         {L"cfm", nullptr}, L"Untitled", 1, L"", nullptr},
        {L"old-both-directions-8bit.bld", L"old-both-directions-8bit.bld", 3070200, L"QS 3.7.2.0", 0, 1, {1, 1}, 0,
         {L'A', L'A'}, {L"cfm", L"cfm"}, L"old-both-directions-8bit", 1, L"Technician: Ren\u00E9 Dub\u00E9\r\n",
         nullptr},
        {L"old-pressurization-no-bom.bld", L"old-pressurization-no-bom.bld", 3050007, L"QS 3.5.0.7", 0, 0, {1, 0}, 1,
         {L'S', L'A'}, {L"l/s", nullptr}, L"old-pressurization-no-bom", 1, L"Test_Date: March 3, 2008\n", nullptr},
        {L"first-prefixed-version.bld", L"first-prefixed-version.bld", 3070201, L"QV 3.7.2.1", 1, 1, {0, 1}, 0,
         {L'A', L'A'}, {L"cfm", L"cfm"}, L"first-prefixed-version", 1, L"D_Data_pt_5:", nullptr},
        {L"first-prefixed-version.bld", L"Barn", 3070201, L"QV 3.7.2.1", 1, 1, {0, 1}, 0, {L'A', L'A'},
         {L"cfm", L"cfm"}, L"Barn", 1, L"", nullptr},
    };
    // The same fixture appears under two names to show the name's effect. A .cfa file, even named
    // HOUSE.CFA, opens with the title Untitled. A test file takes its name without extension as
    // its title, even "Barn" with no extension.
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.savedAs).ToAnsi());
        const std::string bytes = Fixture(c.fixture);
        const std::wstring path = Put(c.savedAs, bytes);
        // The folder and the open flag are reset first, so the opening must visibly set both.
        V()->m_strFileFolder = L"C:\\elsewhere";
        V()->m_bTestOpen = 0;
        Open(path);
        EXPECT_TRUE(m_answerer.programMessages.empty());
        EXPECT_EQ(V()->m_bTestOpen, 1);
        // The remembered folder becomes the folder of the file just opened.
        EXPECT_EQ(V()->m_strFileFolder, Folder());
        EXPECT_EQ(V()->m_nFileVersion, c.nVersion);
        EXPECT_EQ(V()->m_strFileVersionTag.str(), c.tag);
        EXPECT_EQ(V()->m_bNewFormatFile, c.bNewFormat);
        EXPECT_EQ(g_nCurrentDirection, c.nDirection);
        EXPECT_EQ(Store().m_CompletedTests[0], c.nTests[0]);
        EXPECT_EQ(Store().m_CompletedTests[1], c.nTests[1]);
        EXPECT_EQ(Settings().m_nStandard, c.nStandard);
        EXPECT_EQ(Settings().m_chMethodLetter[0], c.chMethod[0]);
        EXPECT_EQ(Settings().m_chMethodLetter[1], c.chMethod[1]);
        // A slot the file does not read keeps its unit names.
        for (int d = 0; d < 2; ++d)
            if (c.flowUnit[d] != nullptr) {
                // Only slots the row names are compared; a null slot keeps whatever unit name it
                // held before.
                EXPECT_EQ(V()->m_strFlowUnitName[d].str(), c.flowUnit[d]) << d;
            }
        EXPECT_EQ(V()->m_strTestTitle.str(), c.title);
        EXPECT_EQ(V()->m_pDeviations->m_bIncludeInReport, c.bIncludeDeviations);
        // Right after opening, the loaded text equals the text the file held. That is why the
        // following OfferToSaveChanges returns true without a question.
        EXPECT_EQ(V()->m_strLoadedText, V()->m_strFileText.GetText());
        EXPECT_NE(V()->m_strLoadedText.Find(c.loadedContains), -1);
        if (c.more)
            c.more(V());
        // Right after opening nothing has changed, so nothing is asked.
        EXPECT_TRUE(V()->OfferToSaveChanges());
        EXPECT_TRUE(m_answerer.programMessages.empty());
        // Pages are closed so the next row starts from no open test.
        V()->CloseAllPages();
    }
}

// Opening replaces the whole test: a configuration after a test keeps none
// of that test's environment entries, neither per test nor on the page.
TEST_F(FileOpeningTest, AConfigurationAfterATestKeepsNoneOfItsEnvironmentEntries)
{
    // The test fixture is opened first, then per-test and page environment entries are filled in
    // both directions.
    Open(Put(L"astm.bld", Fixture(L"astm-both-directions.bld")));
    CTemperatureAndAltitudeEntry& altitude = *V()->m_pTempAltitude;
    CTemperatureAndBarometricPressure& baro = *V()->m_pTempBaro;
    CTemperatureEntryDialog& temperature = *V()->m_pTemperature;
    altitude.m_strTestPretestIndoorTemp[1][2] = L"19.5";
    altitude.m_strTestAltitude[0][0] = L"120";
    altitude.m_strPretestIndoorTemp = L"19.5";
    baro.m_strTestIndoorTemp[0][0] = L"21";
    baro.m_nTestPressureSource[0][0] = CTemperatureAndBarometricPressure::kTypedPressure;
    baro.m_strIndoorTemp = L"21";
    temperature.m_strTestOutdoorTemp[1][0] = L"-4";

    // Opening the configuration must empty each filled entry and set the pressure source back to
    // standard.
    Open(Put(L"house.cfa", Fixture(L"en13829-configuration.cfa")));
    EXPECT_TRUE(m_answerer.programMessages.empty());
    EXPECT_TRUE(altitude.m_strTestPretestIndoorTemp[1][2].IsEmpty());
    EXPECT_TRUE(altitude.m_strTestAltitude[0][0].IsEmpty());
    EXPECT_TRUE(altitude.m_strPretestIndoorTemp.IsEmpty());
    EXPECT_TRUE(baro.m_strTestIndoorTemp[0][0].IsEmpty());
    EXPECT_EQ(baro.m_nTestPressureSource[0][0], CTemperatureAndBarometricPressure::kStandardPressure);
    EXPECT_TRUE(baro.m_strIndoorTemp.IsEmpty());
    EXPECT_TRUE(temperature.m_strTestOutdoorTemp[1][0].IsEmpty());
}

TEST_F(FileOpeningTest, ExportFileSwitchesTheDevicePreferencesUntilANormalNewLayoutFile)
{
    V()->m_bAutoSelect = 1;
    V()->m_bOffLine = 0;
    V()->m_bExportedFile = 0;
    const std::wstring exportFile = Put(L"export.bld", Fixture(L"iso-export-pressurization.bld"));
    // The steps run in order and share state: an export file switches to off-line without
    // auto-select. Configurations and old-layout files leave that as it is, and only a normal
    // new-layout test file restores 1, 0, 0.
    const struct {
        const char* name;
        std::wstring path;
        int bAutoSelect, bOffLine, bExported;
    } steps[] = {
        {"export file", exportFile, 0, 1, 1},
        {"a second export keeps the user's own choices saved", exportFile, 0, 1, 1},
        {"configuration leaves it", Put(L"c.cfa", Fixture(L"en13829-configuration.cfa")), 0, 1, 1},
        {"old layout leaves it", Put(L"old.bld", Fixture(L"old-both-directions-8bit.bld")), 0, 1, 1},
        {"normal new layout restores", Put(L"astm.bld", Fixture(L"astm-both-directions.bld")), 1, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        Open(s.path);
        EXPECT_EQ(V()->m_bAutoSelect, s.bAutoSelect);
        EXPECT_EQ(V()->m_bOffLine, s.bOffLine);
        EXPECT_EQ(V()->m_bExportedFile, s.bExported);
    }
    // No step may show any message.
    EXPECT_TRUE(m_answerer.programMessages.empty());
}

// ---------------------------------------------------------------------------
// Hostile and damaged files.

namespace {
// Refused shows the invalid-format message. Unopened shows the literal "Unable to open file"
// message. Opens shows nothing.
enum class Outcome { Refused, Unopened, Opens };
}  // namespace

TEST_F(FileOpeningTest, HostileFilesAreRefusedWholeOrOpenWithTheirValues)
{
    const std::string astm = Fixture(L"astm-both-directions.bld");
    const std::wstring good = Put(L"good.bld", astm);
    // One megabyte of 'x', used both as padding and, widened below, as an overlong comment line.
    const std::string big(1024 * 1024, 'x');
    const std::wstring bigLine(big.begin(), big.end());

    // A file one byte over the bound, written only at its start (the host
    // keeps the rest as a hole, so it costs no disk).
    const std::wstring tooLarge = m_folder + L"too-large.bld";
    {
        HANDLE hFile = ::CreateFileW(tooLarge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
        DWORD dwReturned = 0;
        LARGE_INTEGER size;
        // The file's length becomes kMaxFileBytes + 1, one byte over the bound, with only the mark
        // written.
        size.QuadPart = static_cast<LONGLONG>(CSimbrel1View::kMaxFileBytes) + 1;
        ::WriteFile(hFile, "\xFF\xFE", 2, &dwReturned, nullptr);
        ::SetFilePointerEx(hFile, size, nullptr, FILE_BEGIN);
        ::SetEndOfFile(hFile);
        ::CloseHandle(hFile);
    }

    using Check = std::function<void(CSimbrel1View*)>;
    // Each case is a file and its outcome. The Opens cases carry a check of the values read.
    const struct {
        const char* name;
        std::wstring path;
        Outcome outcome;
        Check check;
    } cases[] = {
        {"empty", Put(L"empty.bld", ""), Outcome::Refused, nullptr},
        {"one byte", Put(L"one.bld", "Q"), Outcome::Refused, nullptr},
        {"byte-order mark only", Put(L"bom.bld", "\xFF\xFE"), Outcome::Refused, nullptr},
        {"QAR in five bytes", Put(L"qar.bld", std::string("Q\0A\0R", 5)), Outcome::Refused, nullptr},
        {"PNG image", Put(L"image.bld", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20) + big.substr(0, 300)),
         Outcome::Refused, nullptr},
        {"zip archive", Put(L"archive.bld", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + "Test_Date" + std::string(40, '\0')),
         Outcome::Refused, nullptr},
        {"UTF-16 big-endian", Put(L"be.bld", std::string("\xFE\xFF\0T\0e\0s\0t\0_\0D\0a\0t\0e\0:\0 \0x\0\n", 28)),
         Outcome::Refused, nullptr},
        {"33 completed tests", Put(L"t33.bld", Edited(astm, L"D_Completed_Tests: 3\n", L"D_Completed_Tests: 33\n")),
         Outcome::Refused, nullptr},
        {"-1 completed tests", Put(L"tneg.bld", Edited(astm, L"P_Completed_Tests: 2\n", L"P_Completed_Tests: -1\n")),
         Outcome::Refused, nullptr},
        {"99999999999 completed tests",
         Put(L"thuge.bld", Edited(astm, L"D_Completed_Tests: 3\n", L"D_Completed_Tests: 99999999999\n")),
         Outcome::Refused, nullptr},
        {"129 entries", Put(L"s129.bld", Edited(astm, L"P_Station_count: 14\n", L"P_Station_count: 129\n")),
         Outcome::Refused, nullptr},
        {"over the size bound", tooLarge, Outcome::Refused, nullptr},
        {"missing file", m_folder + L"missing.bld", Outcome::Unopened, nullptr},
        {"a folder", m_folder.substr(0, m_folder.size() - 1), Outcome::Unopened, nullptr},
        // Within the store, but naming entries and tests the file lacks.
        {"32 tests and 128 entries the file does not hold",
         Put(L"t32.bld",
             Edited(Edited(astm, L"D_Completed_Tests: 3\n", L"D_Completed_Tests: 32\n"), L"D_Station_count: 21\n",
                    L"D_Station_count: 128\n")),
         Outcome::Refused, nullptr},
        {"version 999999999999.1.1.1",
         Put(L"v.bld", Edited(astm, L"QARSEAL_Vudadar_Version: 5.1.1.0", L"QARSEAL_Vudadar_Version: 999999999999.1.1.1")),
         Outcome::Opens,
         [](CSimbrel1View* pView) {
             // A part too large for an int saturates the number at INT_MAX, which still counts as
             // new format.
             EXPECT_EQ(pView->m_nFileVersion, INT_MAX);
             EXPECT_EQ(pView->m_bNewFormatFile, 1);
         }},
        {"nan, inf and 1e400",
         Put(L"nan.bld",
             Edited(Edited(Edited(astm, L"Target_Tolerance: 2.0", L"Target_Tolerance: nan"), L"Fan_Start_Percent: 10",
                           L"Fan_Start_Percent: inf"),
                    L"Data_samples: 100", L"Data_samples: 1e400")),
         Outcome::Opens,
         [](CSimbrel1View* pView) {
             // The text is kept as typed, while nan, inf and the overflowing 1e400 are each read
             // as 0.0.
             EXPECT_EQ(pView->m_pSettings->m_strTargetTolerance.str(), L"nan");
             EXPECT_EQ(pView->m_pSettings->m_dTargetTolerance, 0.0);
             EXPECT_EQ(pView->m_pSettings->m_dFanStartPercent, 0.0);
             EXPECT_EQ(pView->m_pSettings->m_dDataSamples, 0.0);
         }},
        {"a 1 MB line", Put(L"long.bld", Edited(astm, L"Comments: Windy afternoon", L"Comments: " + bigLine)),
         Outcome::Opens,
         [](CSimbrel1View* pView) {
             // The long line is kept whole, and keys after it are still read.
             EXPECT_GT(pView->m_strLoadedText.GetLength(), 1024 * 1024);
             EXPECT_EQ(pView->m_pSettings->m_nStandard, 2);
             EXPECT_EQ(pView->m_strFlowUnitName[1].str(), L"m³/h");
         }},
        {"NUL units end the text in the units",
         Put(L"zeros.bld", Edited(astm, L"Flow_Units: m³/h", std::wstring(L"Flow_Units: \0\0\0\0", 16))),
         Outcome::Opens,
         [](CSimbrel1View* pView) {
             // The replacement holds 12 characters and 4 zero units, so the loaded text ends with
             // exactly "Flow_Units: ".
             EXPECT_EQ(pView->m_strLoadedText.Right(12).str(), L"Flow_Units: ");
             // The test data came after the cut: no tests, settings kept.
             EXPECT_EQ(pView->m_pTestGraph->m_CompletedTests[0], 0);
             EXPECT_EQ(pView->m_pTestGraph->m_CompletedTests[1], 0);
             // An empty unit name falls back to the first unit.
             EXPECT_EQ(pView->m_strFlowUnitName[1].str(), L"cfm");
             EXPECT_EQ(pView->m_pSettings->m_nStandard, 2);
         }},
        {"Zone3_Reference: 7 reads as outside",
         Put(L"zone.bld", Edited(astm, L"Zone3_Reference: 1\n", L"Zone3_Reference: 7\n")), Outcome::Opens,
         [](CSimbrel1View* pView) {
             // Any reference value other than the ones the program knows reads as outside, as 7
             // does here.
             CString strOutside;
             strOutside.LoadString(IDS_ZONE_REF_OUT);
             EXPECT_EQ(pView->m_pZoneData->GetReferenceText(0, 1), strOutside);
         }},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The open test before each file: a good one.
        Open(good);
        // The test as a save would write it, and both stored texts, are captured before the
        // hostile opening.
        const CString strText = V()->BuildFileText(0);
        const CString strFileText = V()->m_strFileText;
        const CString strLoadedText = V()->m_strLoadedText;
        const size_t nShown = m_answerer.programMessages.size();
        // The expected message's reply is queued before opening, so the answerer can dismiss it.
        // An unexpected message then shows up as a failed count.
        if (c.outcome == Outcome::Refused)
            m_answerer.ReplyToProgramMessage(IDS_FILE_FORMAT_INVALID, IDOK);
        else if (c.outcome == Outcome::Unopened)
            m_answerer.ReplyToProgramMessage(0, IDOK, L"Unable to open file");
        {
            // The watchdog covers only the opening, and its destructor stops it as soon as Open
            // returns.
            CWatchdog watchdog(60);
            Open(c.path);
        }
        if (c.outcome == Outcome::Opens) {
            EXPECT_EQ(m_answerer.programMessages.size(), nShown);
            // An opened test takes the file name without its extension as its title.
            EXPECT_EQ(V()->m_strTestTitle.str() + L".bld", c.path.substr(m_folder.size()));
            if (c.check)
                c.check(V());
        } else {
            ExpectRefused(nShown, c.outcome == Outcome::Refused ? IDS_FILE_FORMAT_INVALID : 0);
            if (c.outcome == Outcome::Unopened) {
                // The not-found message is built as fixed text, two line breaks, the path, two
                // line breaks and a closing line.
                EXPECT_EQ(m_answerer.programMessages.back().text,
                          L"Unable to open file\r\n\r\n" + c.path + L"\r\n\r\nPress OK to continue.");
            }
            // The open test is whole: a save would write what it did.
            EXPECT_EQ(V()->BuildFileText(0), strText);
            EXPECT_EQ(V()->m_strFileText, strFileText);
            EXPECT_EQ(V()->m_strLoadedText, strLoadedText);
            // A refused or unopened file must leave the good test in place: its saved form, both
            // texts and its title.
            EXPECT_EQ(V()->m_strTestTitle.str(), L"good");
        }
        V()->CloseAllPages();
    }
}

TEST_F(FileOpeningTest, FilesCutAnywhereAreRefusedWholeOrOpen)
{
    // One UTF-16 fixture and one 8-bit fixture, since each is decoded differently.
    for (const wchar_t* pszFixture : {L"astm-both-directions.bld", L"old-both-directions-8bit.bld"}) {
        const std::string bytes = Fixture(pszFixture);
        const std::wstring good = Put(L"good.bld", bytes);
        // A file that begins with FF FE is treated as UTF-16, matching the decoding rules above.
        const bool bUtf16 = bytes.compare(0, 2, "\xFF\xFE") == 0;
        // Mid-unit, mid-key, mid-value and right before the last line feed.
        std::vector<size_t> cuts = {1, 3, bytes.size() - (bUtf16 ? 2 : 1), bytes.size() - (bUtf16 ? 3 : 2)};
        // Adds about 37 cuts spread evenly from byte 5 to the end.
        for (size_t n = 5; n < bytes.size(); n += bytes.size() / 37)
            cuts.push_back(n);
        // The whole file is decoded the way the program decodes it, so expected texts can be taken
        // from it.
        std::wstring whole;
        if (bUtf16) {
            whole = DecodeUtf16(bytes);
        } else {
            for (const char ch : bytes)
                whole += static_cast<wchar_t>(static_cast<unsigned char>(ch));
        }
        // Each direction's count and the ring of its last entry, the
        // closing marker: a cut between them leaves entries missing. A line
        // cut before its line break has no value, so the last entry counts
        // only with its line ended.
        std::vector<std::pair<std::wstring, std::wstring>> sections;
        // Each layout is tried in turn (unprefixed, P_, D_). Only count lines found at the start
        // of a line are used, so the unprefixed key does not match inside P_Station_count.
        for (const wchar_t* pszPrefix : {L"", L"P_", L"D_"}) {
            const std::wstring countKey = std::wstring(L"\n") + pszPrefix + L"Station_count: ";
            const size_t nAt = whole.find(countKey);
            if (nAt == std::wstring::npos)
                continue;
            // The count is read from the text after the key. A layout with a count of 0 would have
            // no last entry, hence the assertion.
            const int nCount = std::stoi(whole.substr(nAt + countKey.size()));
            ASSERT_GT(nCount, 0);
            // The count line is taken with its first digit, so it counts as present once any of
            // the number survives. The last entry is the one numbered count − 1. With
            // P_Station_count: 14 this gives "\nP_Station_count: 1" and "\nP_Data_pt_13: -1".
            sections.emplace_back(countKey + whole.substr(nAt + countKey.size(), 1),
                                  std::wstring(L"\n") + pszPrefix + L"Data_pt_" + std::to_wstring(nCount - 1) + L": -1");
            ASSERT_NE(whole.find(sections.back().second), std::wstring::npos);
        }
        // Each cut replaces cut.bld, after the good file is reopened for comparison.
        for (const size_t nCut : cuts) {
            SCOPED_TRACE(testing::Message() << CString(pszFixture).ToAnsi() << " cut at " << nCut);
            Open(good);
            const CString strText = V()->BuildFileText(0);
            const std::string cut = bytes.substr(0, nCut);
            std::wstring decoded;
            if (bUtf16) {
                decoded = DecodeUtf16(cut);
            } else {
                for (const char ch : cut)
                    decoded += static_cast<wchar_t>(static_cast<unsigned char>(ch));
            }
            // The test date decides, unless the cut falls within a
            // direction's entries: then the entries its count names are
            // missing and the file is damaged.
            bool bAccepted = decoded.find(L"Test_Date:") != std::wstring::npos ||
                             decoded.find(L"Test_Date_QAR_Univ:") != std::wstring::npos;
            for (const auto& [countLine, lastRing] : sections) {
                const size_t nLast = decoded.find(lastRing);
                const bool bLastWhole =
                    nLast != std::wstring::npos && decoded.find_first_of(L"\r\n", nLast + 1) != std::wstring::npos;
                if (decoded.find(countLine) != std::wstring::npos && !bLastWhole)
                    bAccepted = false;
            }
            const size_t nShown = m_answerer.programMessages.size();
            if (!bAccepted)
                m_answerer.ReplyToProgramMessage(IDS_FILE_FORMAT_INVALID, IDOK);
            {
                CWatchdog watchdog(60);
                Open(Put(L"cut.bld", cut));
            }
            if (bAccepted) {
                EXPECT_EQ(m_answerer.programMessages.size(), nShown);
                EXPECT_EQ(V()->m_strTestTitle.str(), L"cut");
                // The loaded text is the decoded cut up to its first zero unit, since a zero ends
                // the text.
                EXPECT_EQ(V()->m_strLoadedText.str(), decoded.substr(0, decoded.find(L'\0')));
            } else {
                ExpectRefused(nShown, IDS_FILE_FORMAT_INVALID);
                EXPECT_EQ(V()->BuildFileText(0), strText);
                EXPECT_EQ(V()->m_strTestTitle.str(), L"good");
            }
            V()->CloseAllPages();
        }
    }
}

// The test fixture holds 2 and 3 completed tests, so an unchanged 3 in the second direction shows
// that the test survived.
TEST_F(FileOpeningTest, AFileHeldByAnotherProgramLeavesTheTestWhole)
{
    Open(Put(L"good.bld", Fixture(L"astm-both-directions.bld")));
    const CString strText = V()->BuildFileText(0);
    const std::wstring path = Put(L"held.bld", Fixture(L"iso-export-pressurization.bld"));
    // Another program has the file open and lets nobody else in.
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    m_answerer.ReplyToProgramMessage(0, IDOK, L"Unable to open file");
    Open(path);
    ::CloseHandle(hFile);
    // Exactly one message with no text ID is expected: the literal "Unable to open file" queued
    // above.
    ExpectRefused(0, 0);
    EXPECT_EQ(V()->BuildFileText(0), strText);
    EXPECT_EQ(V()->m_strTestTitle.str(), L"good");
    EXPECT_EQ(Store().m_CompletedTests[1], 3);
}

// ---------------------------------------------------------------------------
// The two open commands.

TEST_F(FileOpeningTest, RetrieveExistingTestAsksForATestFileAndClearsOnlyAnAcceptedOne)
{
    // The replies are queued in the order the command asks: the change question, then the file
    // dialog.
    const std::wstring good = Put(L"House.bld", Fixture(L"astm-both-directions.bld"));
    const std::wstring bad = Put(L"Bad.bld", "not a test");
    Open(good);
    // Changing a setting after opening makes the command ask whether to save.
    Settings().m_strDataSamples = L"321";   // a change since the opening

    // The change question first, then the dialog; a cancel changes nothing.
    m_answerer.ReplyToProgramMessage(IDS_TEST_CHANGED_SAVE_QUESTION, IDNO);
    m_answerer.ReplyToFileDialog(std::wstring());
    // OnCmdMsg routes ID_FILE_OPEN as a menu command would. The empty dialog reply is taken as a
    // cancel.
    EXPECT_TRUE(V()->OnCmdMsg(ID_FILE_OPEN, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(m_answerer.fileDialogs.size(), 1u);
    const auto& dialog = m_answerer.fileDialogs[0];
    EXPECT_TRUE(dialog.bOpen);
    EXPECT_EQ(dialog.title, L"Select Building Test File");
    EXPECT_EQ(dialog.filter, L"Building Test Files (*.bld)|*.bld||");
    EXPECT_EQ(dialog.defExt, L"bld");
    EXPECT_EQ(dialog.fileName, L"");
    EXPECT_EQ(dialog.initialDir, Folder().str());
    // Only these two flag bits are required; the others are free.
    EXPECT_EQ(dialog.dwFlags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
              static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_EQ(Settings().m_strDataSamples.str(), L"321");
    EXPECT_EQ(Store().m_CompletedTests[1], 3);

    // A refused file keeps the measured data.
    m_answerer.ReplyToProgramMessage(IDS_TEST_CHANGED_SAVE_QUESTION, IDNO);
    m_answerer.ReplyToFileDialog(bad);
    // The invalid-format reply is needed because bad.bld has no date key.
    m_answerer.ReplyToProgramMessage(IDS_FILE_FORMAT_INVALID, IDOK);
    V()->OnRetrieveExistingTest();
    EXPECT_EQ(Store().m_CompletedTests[0], 2);
    EXPECT_EQ(Store().m_CompletedTests[1], 3);
    EXPECT_EQ(Settings().m_strDataSamples.str(), L"321");

    // An accepted one replaces the test.
    m_answerer.ReplyToProgramMessage(IDS_TEST_CHANGED_SAVE_QUESTION, IDNO);
    // The other fixture holds 0 and 1 completed tests and 100 data samples, so all three values
    // show that it replaced the test.
    m_answerer.ReplyToFileDialog(Put(L"Other.bld", Fixture(L"first-prefixed-version.bld")));
    V()->OnRetrieveExistingTest();
    EXPECT_EQ(V()->m_strTestTitle.str(), L"Other");
    EXPECT_EQ(Store().m_CompletedTests[0], 0);
    EXPECT_EQ(Store().m_CompletedTests[1], 1);
    EXPECT_EQ(Settings().m_strDataSamples.str(), L"100");
}

TEST_F(FileOpeningTest, NewTestWithConfigurationOffersDefaultAndEndsInDepressurization)
{
    // The current folder is switched to the scratch folder, because default.cfa is looked for in
    // the current folder. It is put back at the end.
    wchar_t szOldCurrent[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szOldCurrent);
    ASSERT_TRUE(::SetCurrentDirectoryW(m_folder.c_str()));
    const std::wstring configuration = Put(L"Row house.cfa", Fixture(L"en13829-configuration.cfa"));
    // The cases run in order: the first expects no default file, and the second creates it. An
    // empty chosen path cancels the dialog.
    const struct {
        const char* name;
        bool bDefaultFile;
        std::wstring chosen;
        const wchar_t* offered;
        const wchar_t* title;
    } cases[] = {
        {"cancelled, no default file", false, L"", L"", L"before"},
        {"default file in the current folder", true, configuration, L"Default", L"Untitled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the file's presence matters; its content is never opened.
        if (c.bDefaultFile)
            Put(L"default.cfa", "x");
        V()->m_strTestTitle = L"before";
        // The direction and its letters are spoiled first, so the command must set direction 1 and
        // the letters P and D, even when cancelled.
        g_nCurrentDirection = 0;
        Settings().m_chDirectionLetter[0] = L'X';
        Settings().m_chDirectionLetter[1] = L'X';
        m_answerer.fileDialogs.clear();
        m_answerer.ReplyToFileDialog(c.chosen);
        EXPECT_TRUE(V()->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr));
        ASSERT_EQ(m_answerer.fileDialogs.size(), 1u);
        EXPECT_EQ(m_answerer.fileDialogs[0].title, L"Select Configuration File");
        EXPECT_EQ(m_answerer.fileDialogs[0].filter, L"Configuration Files (*.cfa)|*.cfa||");
        EXPECT_EQ(m_answerer.fileDialogs[0].defExt, L"cfa");
        EXPECT_EQ(m_answerer.fileDialogs[0].fileName, c.offered);
        EXPECT_EQ(V()->m_strTestTitle.str(), c.title);
        // Also after a cancelled opening.
        EXPECT_EQ(g_nCurrentDirection, 1);
        EXPECT_EQ(Settings().m_chDirectionLetter[0], L'P');
        EXPECT_EQ(Settings().m_chDirectionLetter[1], L'D');
    }
    ::SetCurrentDirectoryW(szOldCurrent);
}

// ---------------------------------------------------------------------------
// The real file-open dialog, driven as a person would.

namespace {
// Filled by the timer callback, which can reach it only through g_pSeen, since a thread timer
// carries no user pointer. nTicks counts wakes that found no dialog.
struct CDialogSeen {
    std::wstring title;
    std::wstring fileType;
    std::wstring typed;
    int nTicks = 0;
    bool bDone = false;
};
CDialogSeen* g_pSeen = nullptr;

// Stops at the first visible window of the standard dialog class, #32770, and returns its handle
// through lParam.
BOOL CALLBACK FindOpenDialog(HWND hWnd, LPARAM lParam)
{
    wchar_t szClass[16] = {};
    ::GetClassNameW(hWnd, szClass, 16);
    if (wcscmp(szClass, L"#32770") == 0 && ::IsWindowVisible(hWnd)) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Runs on the test thread from the dialog's modal message loop, since a timer with no window is
// served by the thread's own queue.
void CALLBACK ActInOpenDialog(HWND, UINT, UINT_PTR nId, DWORD)
{
    HWND hDialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindOpenDialog, reinterpret_cast<LPARAM>(&hDialog));
    if (hDialog == nullptr) {
        // After 200 wakes without a dialog, about 10 s at 50 ms, the timer is stopped so it cannot
        // fire forever.
        if (++g_pSeen->nTicks > 200)
            ::KillTimer(nullptr, nId);
        return;
    }
    ::KillTimer(nullptr, nId);
    g_pSeen->title = WindowText(hDialog);
    // The file-type box (cmb1) shows the filter's name.
    g_pSeen->fileType = WindowText(::GetDlgItem(hDialog, 0x470));
    HWND hName = ::GetDlgItem(hDialog, 0x480);
    if (hName == nullptr)
        hName = ::GetDlgItem(hDialog, 0x47c);
    ::SetWindowTextW(hName, g_pSeen->typed.c_str());
    ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
    g_pSeen->bDone = true;
}
}  // namespace

TEST_F(FileOpeningTest, RealOpenDialogOpensANameTypedInItsFolder)
{
    // The name typed is only "Cottage", so the open finds Cottage.bld only if the dialog adds the
    // folder and the .bld extension.
    Put(L"Cottage.bld", Fixture(L"first-prefixed-version.bld"));
    // The name alone, without extension: the dialog must add the folder and
    // the default extension it was given.
    CDialogSeen seen;
    seen.typed = L"Cottage";
    g_pSeen = &seen;
    // Removing the answerer makes the real dialog appear. The destructor puts the answerer back
    // even if a check fails.
    struct NoAnswerer {
        CUiAnswerer* pOld = AfxSetUiAnswerer(nullptr);
        ~NoAnswerer() { AfxSetUiAnswerer(pOld); }
    } noAnswerer;
    ::SetTimer(nullptr, 0, 50, ActInOpenDialog);
    V()->OnRetrieveExistingTest();
    // Cleared so the callback's pointer never outlives seen.
    g_pSeen = nullptr;

    EXPECT_TRUE(seen.bDone);
    EXPECT_EQ(seen.title, L"Select Building Test File");
    EXPECT_EQ(seen.fileType, L"Building Test Files (*.bld)");
    EXPECT_EQ(V()->m_strTestTitle.str(), L"Cottage");
    EXPECT_EQ(V()->m_strFileFolder, Folder());
    EXPECT_EQ(Store().m_CompletedTests[1], 1);
    EXPECT_EQ(V()->m_bTestOpen, 1);
}

// ---------------------------------------------------------------------------
// Open, then save.
//
TEST_F(FileOpeningTest, OpenThenSaveGivesTheSameFile)
{
    // Files this program wrote come back byte for byte; the others come
    // back from their second opening as their first save was. The first
    // two were saved by this program; the others hold keys of records whose
    // writers come later (business, comments, equipment, EN 13829 data), so
    // their first save differs from them.
    const struct {
        // bWrittenHere marks files this program saved, which must come back byte for byte.
        const wchar_t* fixture;
        bool bWrittenHere;
    } cases[] = {
        {L"saved-test.bld", true},                   {L"saved-configuration.cfa", true},
        {L"en13829-configuration.cfa", false},       {L"old-both-directions-8bit.bld", false},
        {L"old-pressurization-no-bom.bld", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.fixture).ToAnsi());
        const std::string bytes = Fixture(c.fixture);
        // The extension is taken from the last dot, so a configuration is saved as .cfa and a test
        // as .bld.
        const std::wstring extension = std::wstring(c.fixture).substr(std::wstring(c.fixture).rfind(L'.'));
        const std::string first = SaveOpened(Put((L"opened" + extension).c_str(), bytes), m_folder + L"first" + extension);
        if (c.bWrittenHere) {
            EXPECT_EQ(first, bytes);
        } else {
            // For other files, the first save is reopened and saved again, and the two saves must
            // be equal.
            EXPECT_EQ(SaveOpened(m_folder + L"first" + extension, m_folder + L"second" + extension), first);
        }
    }
}

// Files with completed tests in the prefixed layout that another edition
// wrote: their measured data survive the first save, so a second opening
// and save reproduce it.
TEST_F(FileOpeningTest, FilesWithMeasuredDataComeBackFromTheirSecondSave)
{
    // Each fixture holds completed tests in the prefixed layout. The second save of each must
    // match its first.
    for (const wchar_t* pszFixture :
         {L"astm-both-directions.bld", L"iso-export-pressurization.bld", L"first-prefixed-version.bld"}) {
        SCOPED_TRACE(CString(pszFixture).ToAnsi());
        const std::string first = SaveOpened(Put(L"opened.bld", Fixture(pszFixture)), m_folder + L"first.bld");
        EXPECT_EQ(SaveOpened(m_folder + L"first.bld", m_folder + L"second.bld"), first);
    }
}
