// Context help: decoding and searching the help text file, the help panel
// shown by the view, and the two small helpers that come with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/HelpDialog.h"
#include "app/Simbrel1View.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/FixturePath.h"
#include "tests/support/TestSupport.h"

namespace {

// Lays out text as UTF-16 little-endian bytes, low byte of each character first, after the FF FE
// byte-order mark when bWithMark is set. L"@" gives the two bytes 0x40 and 0x00. Only the low 16
// bits of each character are written.
std::string Utf16Bytes(const std::wstring& text, bool bWithMark)
{
    std::string bytes;
    if (bWithMark)
        bytes += "\xFF\xFE";
    for (const wchar_t ch : text) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>((ch >> 8) & 0xFF);
    }
    return bytes;
}

// A section opens with "@@", its topic number and a title line, and a bare "@@" closes the last
// one. "@@50" comes ahead of "@@5", so a lookup of topic 5 meets the longer number first. Topic 16
// has no title, and topic 210's text holds accented characters that must survive decoding.
const wchar_t kHelpText[] =
    L"@@50 Test Settings details\r\nSection fifty.\r\n"
    L"@@5 Test Settings\r\nSection five.\r\n"
    L"@@16\r\nUnits text.\r\n"
    L"@@210 Standard Selection\r\nChoose a standard: \x00e9t\x00e9.\r\n"
    L"@@";

TEST(HelpFileTest, DecodesUtf16WithOrWithoutMarkAndEightBitText)
{
    const std::wstring text = L"@@5 Title\r\nCaf\x00e9 \x0141\r\n@@";
    // The same text comes back whether or not the FF FE mark leads it, so the mark is dropped and
    // never shown as a character.
    EXPECT_EQ(CString(text), DecodeHelpFile(Utf16Bytes(text, false)));
    EXPECT_EQ(CString(text), DecodeHelpFile(Utf16Bytes(text, true)));

    // 8-bit text: each byte one character, up to the first NUL.
    EXPECT_EQ(CString(L"@@5 Caf\x00e9\r\nx"), DecodeHelpFile(std::string("@@5 Caf\xE9\r\nx\0tail", 15)));
    // Wide text ends at its first NUL; an odd last byte is a character of its own.
    EXPECT_EQ(CString(L"@@5"), DecodeHelpFile(Utf16Bytes(L"@@5", false) + std::string("\0\0x\0", 4)));
    // Three wide characters plus one stray byte: the "A" is read alone and appended as a character
    // of its own.
    EXPECT_EQ(CString(L"@@5A"), DecodeHelpFile(Utf16Bytes(L"@@5", false) + "A"));
    // A file that only starts like wide text is 8-bit text.
    EXPECT_EQ(CString(L"@"), DecodeHelpFile(std::string("@\0@", 3)));
    // An empty file decodes to an empty string.
    EXPECT_EQ(CString(), DecodeHelpFile(std::string()));
}

// FindHelpTopic takes the first "@@" followed by the topic's digits, even when more digits follow.
// The title is the rest of that marker line, and the text runs from the next line to the following
// "@@". So topic 5 in kHelpText gets "0 Test Settings details" from the "@@50" line.
TEST(HelpFileTest, FindsTopicsByTheFirstMarkerThatStartsWithTheirNumber)
{
    // One row per lookup: the text searched, the topic asked for, whether it must be found, and
    // the expected title and text; name labels a failing row.
    struct Case {
        const char* name;
        const wchar_t* help;
        int nTopic;
        bool bFound;
        const wchar_t* title;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"a longer number coming first matches", kHelpText, 5, true, L"0 Test Settings details", L"Section fifty.\r\n"},
        {"exact marker", kHelpText, 210, true, L" Standard Selection", L"Choose a standard: \x00e9t\x00e9.\r\n"},
        {"empty title", kHelpText, 16, true, L"", L"Units text.\r\n"},
        {"absent topic", kHelpText, 17, false, L"", L""},
        {"no marker after the last section", L"@@7 Last\r\nno end marker", 7, true, L" Last", L""},
        {"marker line without a line end", L"text @@7 Title", 7, true, L" Title", L""},
        {"bare LF line ends keep the first character", L"@@7 T\nText\n@@", 7, true, L" T", L"Text\n"},
        {"bare CR line ends", L"@@7 T\rText\r@@", 7, true, L" T", L"Text\r"},
        {"next marker right after the title line", L"@@7 T\r\n@@8 U\r\nx@@", 7, true, L" T", L""},
        {"empty file", L"", 5, false, L"", L""},
    };
    // Fresh output strings for each row, so a row that finds nothing cannot pass on a title left
    // by the row before.
    for (const Case& c : cases) {
        CString strTitle, strText;
        EXPECT_EQ(c.bFound, FindHelpTopic(c.help, c.nTopic, strTitle, strText)) << c.name;
        EXPECT_EQ(CString(c.title), strTitle) << c.name;
        EXPECT_EQ(CString(c.text), strText) << c.name;
    }
}

// The same file name is used throughout: first absent, then wide text, then 8-bit text, then
// rubbish. LoadHelpTopic only reports false for a missing file or a missing topic.
TEST(HelpFileTest, LoadsFromAFileOrReportsItMissing)
{
    const std::wstring folder = MakeTempFolder(L"helpload");
    const std::wstring path = folder + L"\\QEhelp.txt";
    CString strTitle, strText;
    // Checked before anything is written, so the file does not exist yet.
    EXPECT_FALSE(LoadHelpTopic(path.c_str(), 5, strTitle, strText));

    // Wide text without a byte-order mark.
    ASSERT_TRUE(WriteBytes(path, Utf16Bytes(kHelpText, false)));
    ASSERT_TRUE(LoadHelpTopic(path.c_str(), 210, strTitle, strText));
    EXPECT_EQ(CString(L" Standard Selection"), strTitle);

    // 8-bit text under the same name; topic 16's text shows it decoded.
    ASSERT_TRUE(WriteBytes(path, std::string("@@16 Units\r\nUnits text.\r\n@@")));
    ASSERT_TRUE(LoadHelpTopic(path.c_str(), 16, strTitle, strText));
    EXPECT_EQ(CString(L"Units text.\r\n"), strText);

    // Binary rubbish is no help file, and nothing breaks.
    std::string rubbish;
    // Fills 4096 bytes from a fixed formula, so every run writes the same rubbish and a failure
    // can be repeated.
    for (int i = 0; i < 4096; ++i)
        rubbish += static_cast<char>(((i + 1) * 7919) & 0xFF);
    // The second file opens with bytes that read as a wide "@@" and ends on a lone "@", for 4101
    // bytes in all. That drives the wide decoding, with its odd last byte, through rubbish as
    // well.
    for (const std::string& bytes : {rubbish, std::string("@\0@\0", 4) + rubbish + "@"}) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        EXPECT_FALSE(LoadHelpTopic(path.c_str(), 5, strTitle, strText));
    }
}

// The help file the program ships, in the source tree.
CString ShippedHelpPath()
{
    return CString(SourcePath(L"res/QEhelp.txt").c_str());
}

TEST(HelpFileTest, EveryTopicOfTheShippedFileFindsItsOwnSection)
{
    // Read and decoded by the test itself, not through LoadHelpTopic, so each marker's own
    // position can be compared with what the lookup finds.
    const CString strPath = ShippedHelpPath();
    CFile file;
    ASSERT_TRUE(file.Open(strPath.GetString(), CFile::modeRead)) << strPath.ToAnsi();
    // A buffer of the file's full length, filled by one Read whose byte count must match it.
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    ASSERT_EQ(bytes.size(), file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    const CString strHelp = DecodeHelpFile(bytes);

    int nSections = 0;
    // Visits each "@@" in turn, resuming two characters on so the same marker is not found again.
    for (int nAt = strHelp.Find(L"@@"); nAt >= 0; nAt = strHelp.Find(L"@@", nAt + 2)) {
        int nEnd = nAt + 2;
        // nEnd stops at the first non-digit: for "@@210 Standard Selection" it lands on the space,
        // five characters past nAt.
        while (nEnd < strHelp.GetLength() && std::iswdigit(strHelp[nEnd]))
            ++nEnd;
        if (nEnd == nAt + 2)
            continue;  // the closing marker
        // The digits between the marker and nEnd, read as a decimal topic number.
        const int nTopic = std::wcstol(strHelp.Mid(nAt + 2, nEnd - nAt - 2).GetString(), nullptr, 10);
        CString strTitle, strText;
        ASSERT_TRUE(FindHelpTopic(strHelp, nTopic, strTitle, strText)) << nTopic;
        // The title should run from the end of the digits to the marker line's CR LF. If an
        // earlier marker such as "@@50" shared this number's leading digits, the lookup of 5 would
        // return that section's title instead, and this check fails.
        const int nEol = strHelp.Find(L"\r\n", nAt);
        EXPECT_EQ(strHelp.Mid(nEnd, nEol - nEnd), strTitle) << "topic " << nTopic << " finds another section";
        // Every numbered section must carry text. That also needs a marker after it, since a
        // section with no following "@@" yields empty text.
        EXPECT_FALSE(strText.IsEmpty()) << nTopic;
        ++nSections;
    }
    // More than three numbered sections, so an empty or cut-short file cannot pass the loop by
    // having few markers.
    EXPECT_GT(nSections, 3);
    // These topics must be present, whatever else the file holds.
    for (const int nTopic : {5, 16, 105, 210}) {
        CString strTitle, strText;
        EXPECT_TRUE(FindHelpTopic(strHelp, nTopic, strTitle, strText)) << nTopic;
    }
}

// The help of every window and message that has a Help button, by the
// topic that window passes: its title (the window's caption, or what the
// message is about) and words of its own fields and buttons.
struct ShippedTopic {
    // The topic number the window passes to the help lookup.
    int nTopic;
    // The expected title without the space that follows the number in the marker line; the test
    // adds that space.
    const wchar_t* title;
    // Phrases that must each appear in the topic's text, exactly as written.
    std::vector<const wchar_t*> words;
};

// Built on the first call and kept, unchanged, for the rest of the run.
const std::vector<ShippedTopic>& ShippedTopics()
{
    static const std::vector<ShippedTopic> topics = {
        {0, L"Business Info", {L"Load New Logo", L"Delete Logo", L"Zip/Postal Code", L"Website"}},
        {3, L"Building Test Info", {L"Volume (ft\x00b3 or m\x00b3)", L"Height (ft or m)", L"Uncertainty", L"to Test Graph"}},
        {4, L"Comments", {L"Comment field", L"to Test Settings", L"to Bldg Test Info"}},
        {5, L"Test Settings", {L"Samples per Station", L"Target Tolerance (Pa)", L"Building High Pressure Limit (Pa)",
                                L"Fan Start (%)", L"Edit Custom Pressures"}},
        {6, L"Test Graph", {L"Start Test", L"Cruise", L"Data Box Info", L"Bldg Baseline (Pa)", L"Ring list"}},
        {7, L"Test Results", {L"Reference Pressure", L"Leakage Areas", L"Building Leakage Curve"}},
        {8, L"Custom Pressures", {L"#1 to #12 (Pa)", L"Clear"}},
        {9, L"Cruise Test Conditions", {L"Cruise Pressure (Pa)", L"-100 and 100 Pa", L"Cancel Cruise", L"Baseline"}},
        {10, L"Designate Installed Flow Ring", {L"Proceed with Test", L"Terminate Test", L"None"}},
        {11, L"Manual Text Data Entry", {L"Building Pressure (Pa)", L"Fan Config", L"Flow Data Source", L"Clear Data"}},
        {12, L"Test Graph (Manual Method)", {L"Data Table"}},
        {13, L"Fan Calibration Parameters", {L"Coefficient", L"Exponent", L"Set to Defaults", L"Custom Calibration Date"}},
        {14, L"Equipment Information", {L"Fan Serial Number", L"Enter Custom Calibration", L"Micromanometer"}},
        {15, L"Device Connection", {L"AUTO SELECT", L"OFF LINE", L"Aux 1 Device", L"Scan for Devices"}},
        {16, L"Units Selection", {L"cubic meters per hour (m\x00b3/h)", L"Leakage Dimensions", L"degrees Centigrade"}},
        {17, L"Zone Data", {L"Graphed", L"Building to Zone", L"Zone to Outside", L"Pressure Ratio"}},
        {18, L"Not Enough Pressure Channels", {L"Yes", L"No", L"Device Connection"}},
        {19, L"Zonal Pressure Set-Up", {L"Activate", L"Zone Name", L"With Reference To", L"Outside", L"Inside"}},
        {28, L"EN 13829 Data Entry", {L"Type of Test Method", L"Regulation complied with", L"Wind Class", L"Limiting Value"}},
        {29, L"Baseline Data Entry", {L"Individual Readings", L"RQ40 (PR/EN) Mode", L"p(avg)", L"Clear Data"}},
        {30, L"Zonal Testing Not Possible", {L"Yes", L"No"}},
        {31, L"Off-line Mode", {L"OFF LINE"}},
        {41, L"ISO 9972 Data Entry", {L"Building Preparation Method", L"Purpose of Test", L"Wind Class"}},
        {102, L"Measuring the Starting Baseline", {L"Cover the fan inlet"}},
        {103, L"Remove the Fan Inlet Cover", {L"flow ring"}},
        {104, L"No Gauge Connected", {L"Device Connection", L"AUTO SELECT"}},
        {105, L"Clearing Test Data", {L"Yes", L"No"}},
        {106, L"Communication Lost", {L"test"}},
        {107, L"Gauge Battery Low", {L"batteries"}},
        {110, L"Fan Flow Below the Minimum Range", {L"smaller fan ring"}},
        {111, L"Value Out of Range", {L"150 Pa"}},
        {112, L"No Test Pressures", {L"Edit Custom Pressures"}},
        {113, L"Wrong Sign on Building Pressure", {L"A/P1"}},
        {114, L"Flow Too Small to Measure", {L"smallest ring"}},
        {116, L"Wrong Sign on Fan Pressure", {L"B/P2"}},
        {117, L"Fan Pressure Not Detected", {L"B/P2"}},
        {118, L"Building Pressure Fluctuation", {L"Target Tolerance (Pa)", L"Stop Test"}},
        {119, L"Saving a Test", {L"Yes", L"No"}},
        {120, L"No Fan or Building Pressure", {L"A/P1", L"B/P2"}},
        {121, L"Full Fan Speed, Low Building Pressure", {L"2 Pa"}},
        {122, L"Communication Lost", {L"cruise"}},
        {123, L"Measuring the Ending Baseline", {L"Cover the fan inlet"}},
        {124, L"Change Fan Ring Dialog", {L"Install Ring", L"end test at previous test pressure"}},
        {125, L"Change Fan Ring Dialog", {L"Remove All Rings", L"end test at previous test pressure"}},
        {126, L"Ending a Test", {L"Yes", L"No"}},
        {127, L"Ending a Cruise", {L"Yes", L"No"}},
        {128, L"Saving a Configuration File", {L"no measured data"}},
        {129, L"Combining Tests", {L"Proceed with Test", L"Cancel Test"}},
        {130, L"Building Pressure Above the Limit", {L"Building High Pressure Limit (Pa)", L"Reenter"}},
        {131, L"Building Pressure Not Detected", {L"A/P1", L"Turn off this warning"}},
        {132, L"Building High Pressure Limit", {L"90 Pa", L"0 to 150 Pa"}},
        {133, L"Keeping Test Data", {L"Yes", L"No"}},
        {135, L"Baseline Result", {L"p(avg)", L"p(+)", L"p(-)"}},
        {136, L"Test Pause", {L"Proceed with Test", L"Stop Test", L"Adjust Auto Test Settings"}},
        {137, L"Adjust Settings", {L"Fan Adjust Rate", L"Target Tolerance (Pa)", L"Fan Start (%)"}},
        {205, L"Deviation from Standard - Measurement Data", {L"Include deviations in test report", L"Previous"}},
        {206, L"Temperature Entry", {L"Indoor Temperature", L"Outdoor Temperature", L"\x00b0" L"F or \x00b0" L"C"}},
        {207, L"Temperature and Barometric Pressure Entry", {L"Barometric Pressure (Pa)", L"101325 Pa", L"Altitude"}},
        {208, L"Temperature and Altitude Entry", {L"Pre-Test", L"Post-Test", L"Altitude (m or ft)"}},
        {209, L"Data Point Selected", {L"Building Pressure (Pa)", L"Fan Flow", L"Ring", L"Delete Data Point"}},
        {210, L"Test Standard Selection", {L"Test Standard", L"Set as Default for New Tests", L"ISO 9972-15"}},
    };
    return topics;
}


TEST(HelpFileTest, EachWindowsTopicShowsThatWindowsOwnHelp)
{
    const CString strPath = ShippedHelpPath();
    for (const ShippedTopic& topic : ShippedTopics()) {
        // Through the program's own lookup, as its Help buttons do.
        CString strTitle, strText;
        // ASSERT ends the whole test at the first missing topic, since the checks below would only
        // compare empty strings.
        ASSERT_TRUE(LoadHelpTopic(strPath, topic.nTopic, strTitle, strText)) << "topic " << topic.nTopic;
        // A marker with a longer number that starts with this one, placed
        // first, would give a title that starts with a digit.
        EXPECT_EQ(CString(L" ") + topic.title, strTitle) << "topic " << topic.nTopic;
        // More than 60 characters, so a section holding only a stub line does not pass as help.
        EXPECT_GT(strText.GetLength(), 60) << "topic " << topic.nTopic;
        // The panel shows "not available" wording when a topic is missing, so a section containing
        // it would look like a missing topic.
        EXPECT_EQ(-1, strText.Find(L"not available")) << "topic " << topic.nTopic;
        for (const wchar_t* word : topic.words)
            EXPECT_NE(-1, strText.Find(word)) << "topic " << topic.nTopic << " does not mention " << CString(word).ToAnsi();
    }
}

TEST(HelpFileTest, TheShippedFileKeepsTheFormatTheProgramReads)
{
    const CString strPath = ShippedHelpPath();
    CFile file;
    ASSERT_TRUE(file.Open(strPath.GetString(), CFile::modeRead)) << strPath.ToAnsi();
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    ASSERT_EQ(bytes.size(), file.Read(bytes.data(), static_cast<UINT>(bytes.size())));

    // 8-bit text (one byte a character, so "m³" is two bytes), without a
    // byte-order mark, no NUL that would end it early, CR LF line ends only.
    ASSERT_GE(bytes.size(), 4u);
    // The first two bytes are the marker, which leaves no room for a byte-order mark ahead of it.
    EXPECT_EQ("@@", bytes.substr(0, 2));
    // 8-bit decoding stops at the first NUL, as the DecodeHelpFile checks above show, so one stray
    // NUL would hide every section after it.
    EXPECT_EQ(std::string::npos, bytes.find('\0'));
    EXPECT_EQ(std::string::npos, bytes.find("\xC2\xB3")) << "UTF-8 text read as 8-bit shows stray characters";
    // Each LF must follow a CR and each CR must precede an LF; the shipped-file test above finds
    // each title's end by searching for CR LF.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    // The last section's text ends at a closing marker.
    EXPECT_EQ("\r\n@@", bytes.substr(bytes.size() - 4));
    // 8-bit decoding turns each byte into the character of the same value, as "\xE9" became "é"
    // earlier. So "m³/h" survives only if the file stores the superscript as one byte.
    const CString strHelp = DecodeHelpFile(bytes);
    EXPECT_NE(-1, strHelp.Find(L"m\x00b3/h"));
}

// GetPanelScale takes the panel's width and height, then the view's, and returns the smaller ratio
// of view to panel, so the scaled panel fits both ways. In the first case 1180/364 ≈ 3.24 is below
// 760/191 ≈ 3.98. In the second, 400/300 ≈ 1.33 is below 800/400 = 2.
TEST(HelpPanelTest, ScalesToTheViewsWidthOrHeightWhicheverIsTighter)
{
    // Width decides: 1180 / 364.
    EXPECT_DOUBLE_EQ(1180.0 / 364.0, CHelpDialog::GetPanelScale(364, 191, 1180, 760));
    // Height decides: the panel is relatively taller than the view.
    EXPECT_DOUBLE_EQ(400.0 / 300.0, CHelpDialog::GetPanelScale(400, 300, 800, 400));
    // A view with no size leaves the panel at scale 1.
    EXPECT_DOUBLE_EQ(1.0, CHelpDialog::GetPanelScale(364, 191, 0, 0));
    // A panel of zero width also gives scale 1.
    EXPECT_DOUBLE_EQ(1.0, CHelpDialog::GetPanelScale(0, 191, 800, 600));
}

// PlaceOnScreen keeps the panel's size and shifts it left and up only by what its right and bottom
// edges overhang the work area. It then brings the left and top edges onto the work area if they
// lie outside it, so a panel larger than the screen keeps its top-left corner there. In "overflows
// both", the right edge 1400 is 120 past 1280 and the bottom 1100 is 76 past 1024, giving left 780
// and top 724.
TEST(HelpPanelTest, StaysOnTheScreenMovedLeftAndUpOnlyAsFarAsNeeded)
{
    struct Case {
        const char* name;
        CRect rcPanel;
        CRect rcWork;
        CRect rcPlaced;
    };
    // The work area for most rows: a whole 1280 by 1024 screen at the origin.
    const CRect rcScreen(0, 0, 1280, 1024);
    // In the off-origin row, the right edge 2600 is 40 past 2560, giving left 1860. The top, 10,
    // lies above 40, so the panel moves down to 40 and keeps its height of 490.
    const Case cases[] = {
        {"fits: stays", CRect(283, 284, 883, 600), rcScreen, CRect(283, 284, 883, 600)},
        {"touches the edges: stays", CRect(0, 0, 1280, 1024), rcScreen, CRect(0, 0, 1280, 1024)},
        {"overflows right", CRect(283, 100, 1563, 876), rcScreen, CRect(0, 100, 1280, 876)},
        {"overflows bottom", CRect(100, 284, 700, 1060), rcScreen, CRect(100, 248, 700, 1024)},
        {"overflows both", CRect(900, 800, 1400, 1100), rcScreen, CRect(780, 724, 1280, 1024)},
        {"left of and above the screen", CRect(-50, -20, 550, 280), rcScreen, CRect(0, 0, 600, 300)},
        {"bigger than the screen: its top-left corner", CRect(300, 200, 1800, 1400), rcScreen,
         CRect(0, 0, 1500, 1200)},
        {"wider only: left edge, height placed", CRect(300, 900, 1800, 1100), rcScreen, CRect(0, 824, 1500, 1024)},
        // A work area that is not at the origin: a taskbar on the left and
        // at the top, or a second monitor.
        {"work area off the origin", CRect(1900, 10, 2600, 500), CRect(1280, 40, 2560, 1064),
         CRect(1860, 40, 2560, 530)},
        {"second monitor left of the first", CRect(-200, 300, 500, 700), CRect(-1024, 0, 0, 768),
         CRect(-700, 300, 0, 700)},
    };
    for (const Case& c : cases) {
        const CRect rc = CHelpDialog::PlaceOnScreen(c.rcPanel, c.rcWork);
        // Each edge is compared alone, so a failure names the edge that moved.
        EXPECT_EQ(c.rcPlaced.left, rc.left) << c.name;
        EXPECT_EQ(c.rcPlaced.top, rc.top) << c.name;
        EXPECT_EQ(c.rcPlaced.right, rc.right) << c.name;
        EXPECT_EQ(c.rcPlaced.bottom, rc.bottom) << c.name;
    }
}

// Each test gets its own view whose program folder is a fresh temporary folder, so a help file is
// there only when the test writes QEhelp.txt into it.
class ContextHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder(L"helpprogram");
        // The folder is given with a trailing backslash; a help file written as m_folder plus
        // "\QEhelp.txt" is the one the panel shows in the tests below.
        m_view->m_strProgramFolder = (m_folder + L"\\").c_str();
    }

    // Shows the topic; the steps act on the open panel; returns what the
    // panel showed as caption and text at the first step.
    void Show(int nTopic, std::vector<CDialogDriver::Step> steps)
    {
        // The steps are registered before ShowContextHelp because the panel is modal: the call
        // does not return until a step has closed it.
        m_answerer.RunDialog(IDD_HELP_PANEL, m_driver.Run(std::move(steps)));
        m_view->ShowContextHelp(nTopic);
        // Fails if the panel never opened and its scripted steps went unused.
        EXPECT_TRUE(m_answerer.AllRepliesUsed());
    }

    CTestView m_view{L"helproot"};
    CTestAnswerer m_answerer;
    // Declared after m_answerer, so it is built after it and destroyed before it, and the answerer
    // it installs outlives it.
    CScopedAnswerer m_scope{m_answerer};
    CDialogDriver m_driver;
    std::wstring m_folder;
    // Filled by the step lambdas while the panel is open, and read after Show returns.
    std::wstring m_caption;
    std::wstring m_text;
};

TEST_F(ContextHelpTest, MissingFileOrTopicShowsHelpIsNotAvailable)
{
    // Once with no file and topic 5, once with the file present and topic 999, which it lacks;
    // both must end on the same fallback.
    for (const bool bWithFile : {false, true}) {
        if (bWithFile) {
            ASSERT_TRUE(WriteBytes(m_folder + L"\\QEhelp.txt", Utf16Bytes(kHelpText, false)));
        }
        Show(bWithFile ? 999 : 5, {[this](HWND h) {
                                       m_caption = WindowText(h);
                                       m_text = ItemText(h, IDC_HELP_TEXT);
                                       ClickItem(h, IDOK);
                                   }});
        // The caption falls back to "Help" when no topic title was found.
        EXPECT_EQ(L"Help", m_caption) << bWithFile;
        EXPECT_EQ(L"Help is not available for this dialog.", m_text) << bWithFile;
    }
}

TEST_F(ContextHelpTest, ShowsTheTopicReadOnlyAndClosesWithExitHelp)
{
    // Wide text with the byte-order mark this time, where the test above wrote it without one.
    ASSERT_TRUE(WriteBytes(m_folder + L"\\QEhelp.txt", Utf16Bytes(kHelpText, true)));
    std::wstring button;
    int bLiveDuring = -1;
    // Set before showing, so the test can see the panel clear it while open and put 1 back after
    // closing.
    g_bLiveReadings = 1;
    // The first step records what is shown and types into the edit. SendMessageW returns only
    // after the character is handled, so the second step sees the result of that typing.
    Show(210, {[&](HWND h) {
                   m_caption = WindowText(h);
                   m_text = ItemText(h, IDC_HELP_TEXT);
                   button = ItemText(h, IDOK);
                   bLiveDuring = g_bLiveReadings;
                   // Even with the edit made writable, typing changes nothing.
                   const HWND hEdit = ::GetDlgItem(h, IDC_HELP_TEXT);
                   // The edit is created read-only. EM_SETREADONLY then lifts the style, so an
                   // unchanged text in the second step shows typing is refused even without it.
                   EXPECT_TRUE(::GetWindowLongW(hEdit, GWL_STYLE) & ES_READONLY);
                   ::SendMessageW(hEdit, EM_SETREADONLY, FALSE, 0);
                   ::SendMessageW(hEdit, WM_CHAR, L'x', 0);
               },
               [&](HWND h) {
                   EXPECT_EQ(m_text, ItemText(h, IDC_HELP_TEXT));
                   ClickItem(h, IDOK);
               }});
    // The caption is the topic's title as found, with its leading space kept.
    EXPECT_EQ(L" Standard Selection", m_caption);
    EXPECT_EQ(L"Choose a standard: \x00e9t\x00e9.\r\n", m_text);
    EXPECT_EQ(L"Exit Help", button);
    // Live readings were off while the panel was open.
    EXPECT_EQ(0, bLiveDuring);
    EXPECT_EQ(1, g_bLiveReadings);
    // The panel made the page font the view lacked.
    EXPECT_NE(nullptr, m_view->m_pPageFont);
}

TEST_F(ContextHelpTest, EscClosesThePanelWhereverTheFocusIs)
{
    ASSERT_TRUE(WriteBytes(m_folder + L"\\QEhelp.txt", Utf16Bytes(kHelpText, true)));
    // The driver fails the test when the panel is still open after the
    // last step.
    for (const int nFocus : {IDOK, IDC_HELP_TEXT}) {
        // Reset on each pass so the second focus target cannot pass on the first one's result.
        bool bFocused = false;
        Show(210, {[&](HWND h) {
            ::SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(h, nFocus)), TRUE);
            // WM_NEXTDLGCTL with lParam TRUE takes wParam as the window to focus. This confirms
            // the focus really moved there before Esc is pressed.
            bFocused = ::GetFocus() == ::GetDlgItem(h, nFocus);
            PressKey(VK_ESCAPE);
        }});
        EXPECT_TRUE(bFocused) << nFocus;
    }
}

TEST_F(ContextHelpTest, FitsThePanelAndItsControlsToTheView)
{
    // Lend the view a window three times as wide as it is high.
    const HWND hView = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1200, 400, nullptr, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
    // The view takes the 1200 by 400 window as its own, so the panel is scaled to that size.
    ASSERT_TRUE(m_view->Attach(hView));
    CRect rcPanel, rcEdit, rcClient;
    Show(5, {[&](HWND h) {
        ::GetWindowRect(h, &rcPanel);
        ::GetClientRect(h, &rcClient);
        rcEdit = ItemRect(h, IDC_HELP_TEXT);
        ClickItem(h, IDOK);
    }});
    // Detached before the window is destroyed, so the view keeps no handle to a dead window.
    m_view->Detach();
    ::DestroyWindow(hView);

    // The template is wider than high, but not three times: the height decides.
    EXPECT_NEAR(400, rcPanel.Height(), 1);
    EXPECT_LT(rcPanel.Width(), 1200);
    EXPECT_GT(rcPanel.Width(), rcPanel.Height());
    // The text keeps its place in the panel: a small margin, most of the width.
    EXPECT_GT(rcEdit.left, 0);
    // More than nine tenths of the client width, in integer arithmetic.
    EXPECT_GT(rcEdit.Width(), rcClient.Width() * 9 / 10);
    EXPECT_LE(rcEdit.right, rcClient.right);
}

TEST_F(ContextHelpTest, APanelFittedToAViewLargerThanTheScreenStaysWithinTheWorkArea)
{
    // A main window dragged larger than the screen lends its view the size.
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    // Starts at the screen's centre and is twice the screen's size each way, so a panel scaled to
    // fit it is larger than the screen.
    const HWND hView = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, cx / 2, cy / 2, cx * 2, cy * 2, nullptr,
                                         nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(m_view->Attach(hView));
    CRect rcPanel, rcExit;
    Show(5, {[&](HWND h) {
        ::GetWindowRect(h, &rcPanel);
        ::GetWindowRect(::GetDlgItem(h, IDOK), &rcExit);
        ClickItem(h, IDOK);
    }});
    m_view->Detach();
    ::DestroyWindow(hView);

    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    // The work area of the monitor nearest the panel, which leaves out the taskbar.
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromRect(&rcPanel, MONITOR_DEFAULTTONEAREST), &mi));
    const CRect rcWork(mi.rcWork);
    CRect rcUnion;
    // The union equals the work area only if the panel lies wholly inside it.
    rcUnion.UnionRect(&rcWork, &rcPanel);
    EXPECT_EQ(rcWork, rcUnion) << rcPanel.left << "," << rcPanel.top << " " << rcPanel.Width() << "x"
                               << rcPanel.Height();
    // As large as the work area lets it be, in the template's proportions.
    EXPECT_TRUE(rcPanel.Width() >= rcWork.Width() - 1 || rcPanel.Height() >= rcWork.Height() - 1);
    // The Exit Help button's screen rectangle must lie inside the panel's.
    rcUnion.UnionRect(&rcPanel, &rcExit);
    EXPECT_EQ(rcPanel, rcUnion) << "Exit Help lies outside the panel";
}

TEST(StripLeadingBlanksTest, RemovesOnlyLeadingBlanks)
{
    EXPECT_EQ(CString(L"two words "), CSimbrel1View::StripLeadingBlanks(L"   two words "));
    EXPECT_EQ(CString(), CSimbrel1View::StripLeadingBlanks(L""));
    // A string of blanks only yields an empty string.
    EXPECT_EQ(CString(), CSimbrel1View::StripLeadingBlanks(L"   "));
    // A tab after a space is kept: only spaces count as blanks here.
    EXPECT_EQ(CString(L"\t x"), CSimbrel1View::StripLeadingBlanks(L" \t x"));
}

TEST(DelayTest, WaitsOnTheProgramClockUntilItHasAdvancedEnough)
{
    CSteppingClock clock(10);
    {
        CScopedProgramClock scope(clock);
        CSimbrel1View::DelayMs(1000);
    }
    // One reading at the start, then readings until 1000 ms have passed.
    EXPECT_EQ(101, clock.m_nReadings);
    // 101 readings and 1010 ms fit a clock built with a step of 10: the start reading, then 100
    // more until 1000 ms had passed.
    EXPECT_EQ(1010, clock.m_nNowMs);

    // Reset so only the next two calls are counted.
    clock.m_nReadings = 0;
    {
        CScopedProgramClock scope(clock);
        CSimbrel1View::DelayMs(0);
        CSimbrel1View::DelayMs(-50);
    }
    // Four readings in all for the two calls, against 101 for one second, so zero and negative
    // delays return almost at once.
    EXPECT_EQ(4, clock.m_nReadings);

    // The real clock: no shorter than asked, measured on a fine clock.
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    // Outside both scopes, DelayMs runs on the real clock again.
    CSimbrel1View::DelayMs(40);
    ::QueryPerformanceCounter(&end);
    // Counter ticks times 1000, divided by ticks per second, gives whole milliseconds with the
    // fraction cut off, so 39 allows for that loss.
    EXPECT_GE((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart, 39);
}

}  // namespace
