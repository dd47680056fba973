// The print frame: page plans, the report commands' enabling, fonts,
// letterhead lines, the drawing routines, and the view's page header and
// print job on a metafile page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "pages/BuildingInfoDialog.h"
#include "pages/BusinessInfoDialog.h"
#include "pages/CommentsDialog.h"
#include "report/PrintFrame.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/MetafileRecorder.h"
#include "tests/support/TestSupport.h"
#include "textlayout/MarkupText.h"

namespace {

// Each case feeds one completed test in slot 0 to PlanTestReport. It checks the page count, the
// comment lines on each comments page, whether the test takes two pages and where the comments
// start.
TEST(PrintFramePlanTest, TestReportPages)
{
    struct Case {
        const char* name;
        int nRows;
        int nDeviations;
        int nStandard;
        int nCommentLines;
        int nPages;
        std::vector<int> commentPages;
        int bTwoPages;
    };
    // 25 rows plus 6 deviations make 31 and push the test onto two pages, but standard 1 ignores
    // deviations. A comments page holds 48 lines: 49 spill 1 onto another page, and 720 fill
    // exactly 15 pages, giving 3 + 15 = 18.
    const Case cases[] = {
        {"20 rows, 10 comment lines", 20, 0, 0, 10, 4, {10}, 0},
        {"30 rows stay on one page", 30, 0, 0, 10, 4, {10}, 0},
        {"31 rows with deviations", 25, 6, 0, 10, 5, {10}, 1},
        {"EN 13829 does not count deviations", 25, 6, 1, 10, 4, {10}, 0},
        {"31 data rows under EN 13829", 31, 0, 1, 10, 5, {10}, 1},
        {"no comments", 20, 0, 0, 0, 4, {0}, 0},
        {"48 comment lines", 20, 0, 0, 48, 4, {48}, 0},
        {"49 comment lines", 20, 0, 0, 49, 5, {48, 1}, 0},
        {"720 comment lines", 20, 0, 0, 720, 18, std::vector<int>(15, 48), 0},
    };
    for (const Case& c : cases) {
        CTestReportPlanInput input;
        input.nCompletedTests[0] = 1;
        input.nRowCount[0][0] = c.nRows;
        input.nDeviations[0][0] = c.nDeviations;
        input.nStandard = c.nStandard;
        input.nCommentLines = c.nCommentLines;
        const CTestReportPlan plan = PlanTestReport(input);
        EXPECT_EQ(plan.nPages, c.nPages) << c.name;
        EXPECT_EQ(plan.commentLinesOnPage, c.commentPages) << c.name;
        EXPECT_EQ(plan.bTestOnTwoPages[0][0], c.bTwoPages) << c.name;
        // 3 + bTwoPages + 1 is 4 for a one-page test and 5 for a two-page test.
        EXPECT_EQ(plan.nFirstCommentsPage, 3 + c.bTwoPages + 1) << c.name;
    }
}

// 721 lines are 15 full pages of 48 (720 lines) plus 1 line, so 16 comment pages and 4 + 15 = 19
// pages in all.
TEST(PrintFramePlanTest, CommentsPastSevenHundredTwentyLinesAreNotDropped)
{
    CTestReportPlanInput input;
    input.nCompletedTests[0] = 1;
    input.nRowCount[0][0] = 10;
    input.nCommentLines = 721;
    const CTestReportPlan plan = PlanTestReport(input);
    ASSERT_EQ(plan.commentLinesOnPage.size(), 16u);
    EXPECT_EQ(plan.commentLinesOnPage.back(), 1);
    EXPECT_EQ(plan.nPages, 4 + 15);
    int nSum = 0;
    for (int n : plan.commentLinesOnPage)
        nSum += n;
    // The per-page counts must add back up to the input, so no line is dropped.
    EXPECT_EQ(nSum, 721);
    // And far more: every line has a page.
    input.nCommentLines = 48 * 40 + 7;
    const CTestReportPlan big = PlanTestReport(input);
    EXPECT_EQ(big.commentLinesOnPage.size(), 41u);
    EXPECT_EQ(big.nPages, 3 + 41);
}

// Slot 0 holds two tests (12 and 40 rows) and slot 1 one test (31 rows). The tests with more than
// 30 rows go onto two pages.
TEST(PrintFramePlanTest, TestsOfBothSlotsEachGetTheirPages)
{
    CTestReportPlanInput input;
    input.nCompletedTests[0] = 2;
    input.nCompletedTests[1] = 1;
    input.nRowCount[0][0] = 12;
    input.nRowCount[0][1] = 40;
    input.nRowCount[1][0] = 31;
    const CTestReportPlan plan = PlanTestReport(input);
    EXPECT_EQ(plan.bTestOnTwoPages[0][0], 0);
    EXPECT_EQ(plan.bTestOnTwoPages[0][1], 1);
    EXPECT_EQ(plan.bTestOnTwoPages[1][0], 1);
    // 2 + 3 tests + 2 second pages, then the comments page.
    EXPECT_EQ(plan.nFirstCommentsPage, 8);
    // No comment lines were given, yet the comments page is still counted, so nPages equals
    // nFirstCommentsPage.
    EXPECT_EQ(plan.nPages, 8);
}

TEST(PrintFramePlanTest, ZoneDataReportPages)
{
    struct Case {
        int nEntries, nTableLines, nPages;
    };
    // Each case comment traces r, the entries left after each page. The table fits only when the
    // free rows exceed its lines: 11 free rows hold 10 lines but not 11.
    const Case cases[] = {
        {12, 14, 2},   // r = 0: the table gets a page of its own
        {52, 14, 3},   // r = 40, then 0
        {41, 11, 3},   // r = 29, then -11: exactly 11 free rows are not enough
        {41, 10, 2},   // 11 free rows hold 10 lines
        {5, 14, 2},    // 7 free rows on page 1 do not hold 14 lines
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanZoneDataReport(c.nEntries, c.nTableLines), c.nPages) << c.nEntries << " " << c.nTableLines;
}

// These line counts feed PlanZoneDataReport; 14 and 11 are the ones used in its cases.
TEST(PrintFramePlanTest, ZoneTableLines)
{
    EXPECT_EQ(GetZoneReportTableLines(3, 0), 14);
    EXPECT_EQ(GetZoneReportTableLines(0, 0), 11);
    EXPECT_EQ(GetZoneReportTableLines(3, 1), 25);
}

// The four print and preview commands for test report and graph, the two zone data commands and
// the two PDF commands each follow their own rule. The zone PDF command must meet both the zone
// rule and the PDF rule.
TEST(PrintFrameCommandTest, NineCommandsByTheirThreeRules)
{
    const UINT kStandardIds[] = {ID_PRINT_TEST_REPORT, ID_PRINT_GRAPH, ID_PREVIEW_TEST_REPORT, ID_PREVIEW_GRAPH};
    const UINT kZoneIds[] = {ID_PRINT_ZONE_DATA_REPORT, ID_PREVIEW_ZONE_DATA_REPORT};
    const UINT kPdfIds[] = {ID_PDF_TEST_REPORT, ID_PDF_GRAPH};

    // ready meets every rule. Each case below changes one field of a copy, or two for the
    // both-slots cases.
    CReportCommandInput ready;
    ready.bTestOpen = 1;
    ready.nDirectionsWithData = 0;
    ready.bZonal = 1;
    // Slot 0 is 'A' and slot 1 'M'. The zone commands follow the method of the slot in use, and
    // the semi-automatic case shows that 'S' counts like 'A'.
    ready.chMethod[0] = L'A';
    ready.chMethod[1] = L'M';
    ready.bPdfDriverAvailable = 1;

    struct Case {
        const char* name;
        CReportCommandInput input;
        bool bStandard, bZone, bPdf, bPdfZone;
    };
    std::vector<Case> cases;
    cases.push_back({"all hold", ready, true, true, true, true});
    CReportCommandInput in = ready;
    in.bTestOpen = 0;
    cases.push_back({"no test open", in, false, false, false, false});
    in = ready;
    // -1 stands for no completed tests, per the case name. It turns off every command, as does a
    // closed test or a running test.
    in.nDirectionsWithData = -1;
    cases.push_back({"no completed tests", in, false, false, false, false});
    in = ready;
    in.bTestInProgress = 1;
    cases.push_back({"a test runs", in, false, false, false, false});
    in = ready;
    in.bZonal = 0;
    // Without zonal pressures only the zone commands and the zone PDF go off.
    cases.push_back({"no zonal pressures", in, true, false, true, false});
    in = ready;
    in.nDirectionsWithData = 1;   // slot 1 is manual
    cases.push_back({"manual slot", in, true, false, true, false});
    in = ready;
    in.nDirectionsWithData = 2;
    // With data in both slots, nCurrentDirection picks the slot whose method decides the zone
    // commands.
    in.nCurrentDirection = 1;
    cases.push_back({"both slots, current manual", in, true, false, true, false});
    in.nCurrentDirection = 0;
    cases.push_back({"both slots, current automatic", in, true, true, true, true});
    in = ready;
    in.chMethod[0] = L'S';
    cases.push_back({"semi-automatic", in, true, true, true, true});
    in = ready;
    // A missing PDF driver turns off only the PDF commands.
    in.bPdfDriverAvailable = 0;
    cases.push_back({"no PDF driver", in, true, true, false, false});

    for (const Case& c : cases) {
        for (UINT nID : kStandardIds)
            EXPECT_EQ(IsReportCommandEnabled(nID, c.input), c.bStandard) << c.name << " " << nID;
        for (UINT nID : kZoneIds)
            EXPECT_EQ(IsReportCommandEnabled(nID, c.input), c.bZone) << c.name << " " << nID;
        for (UINT nID : kPdfIds)
            EXPECT_EQ(IsReportCommandEnabled(nID, c.input), c.bPdf) << c.name << " " << nID;
        EXPECT_EQ(IsReportCommandEnabled(ID_PDF_ZONE_DATA_REPORT, c.input), c.bPdfZone) << c.name;
    }
    // ID_FILE_PRINT is not a report command. The lookups map each report ID to its report type and
    // to an action value, 3 for the PDF test report.
    EXPECT_FALSE(IsReportCommand(ID_FILE_PRINT));
    EXPECT_EQ(GetReportCommandType(ID_PREVIEW_ZONE_DATA_REPORT), kReportZoneData);
    EXPECT_EQ(GetReportCommandType(ID_PDF_GRAPH), kReportGraph);
    EXPECT_EQ(GetReportCommandAction(ID_PDF_TEST_REPORT), 3);
}

TEST(PrintFrameTextTest, FontsLinesAndLabels)
{
    // Negative heights ask GDI for the character height. In twips -200 is 10 points and -180 is 9
    // points, and only the pair (1, 1) gives the smaller size.
    EXPECT_EQ(GetBodyFontHeight(1, 1), -180);
    EXPECT_EQ(GetBodyFontHeight(0, 1), -200);
    EXPECT_EQ(GetBodyFontHeight(1, 0), -200);
    EXPECT_EQ(GetBodyFontHeight(1, 2), -200);

    // Later pages get the title, three blanks and "Page n of m".
    EXPECT_EQ(GetLaterPageTitle(L"BUILDING LEAKAGE TEST", 2, 5), CString(L"BUILDING LEAKAGE TEST   Page 2 of 5"));
    // The part after the colon is cut only when the value is empty; a label with no colon stays
    // whole.
    EXPECT_EQ(CutLabelAfterColon(L"Volume: (m3)", L""), CString(L"Volume:"));
    EXPECT_EQ(CutLabelAfterColon(L"Volume: (m3)", L"12"), CString(L"Volume: (m3)"));
    EXPECT_EQ(CutLabelAfterColon(L"Volume", L""), CString(L"Volume"));
    EXPECT_EQ(GetTestDirectionText(L'D'), CString(L"Depressurization"));
    EXPECT_EQ(GetTestDirectionText(L'P'), CString(L"Pressurization"));
    EXPECT_TRUE(GetTestDirectionText(L'X').IsEmpty());
    // 216 mm is 216 / 25.4 = 8.504 inches, and times 1440 that is 12245.67 twips. The result 12245
    // shows the fraction is truncated.
    EXPECT_EQ(MillimetresToTwips(216), 12245);

    struct Count {
        const wchar_t* text;
        int n;
    };
    // Lines break at \r\n, a lone \r or \f. A final break opens no new line, so "one\r\n" counts 1
    // and "\r\n\r\n" counts 2.
    const Count counts[] = {{L"", 0}, {L"one", 1}, {L"one\r\n", 1}, {L"one\r\ntwo", 2}, {L"a\fb\rc", 3},
                            {L"\r\n\r\n", 2}, {L"a\r", 1}};
    for (const Count& c : counts)
        EXPECT_EQ(CountTextLines(c.text), c.n) << CString(c.text).ToAnsi();
}

TEST(PrintFrameTextTest, LetterheadLines)
{
    CBusinessInfoDialog b;
    b.m_strBusinessName = L"Tight Homes";
    b.m_strAddress = L"1 Main St";
    b.m_strCity = L"Springfield";
    b.m_strState = L"OR";
    b.m_strZip = L"97477";
    b.m_strPhone = L"555-0100";
    // Four lines: the name, the address, "city, state zip" and a phone line.
    EXPECT_EQ(GetLetterheadLines(b), (std::vector<CString>{L"Tight Homes", L"1 Main St", L"Springfield, OR 97477",
                                                           L"Phone: 555-0100"}));
    b.m_strPhone.Empty();
    b.m_strCity.Empty();
    b.m_strAddress.Empty();
    b.m_strWebsite = L"example.org";
    // Emptied fields keep their lines: the address line is empty, and the third line is a single
    // blank even though state and zip are still set. With no phone, the contact line shows only
    // the website.
    EXPECT_EQ(GetLetterheadLines(b), (std::vector<CString>{L"Tight Homes", L"", L" ", L"Website: example.org"}));
    b.m_strPhone = L"1";
    b.m_strFax = L"2";
    b.m_strEmail = L"a@b";
    const std::vector<CString> lines = GetLetterheadLines(b);
    ASSERT_EQ(lines.size(), 5u);
    // With phone and fax both set they share one line, and email and website move to a fifth line.
    EXPECT_EQ(lines[3], CString(L"Phone: 1 Fax: 2"));
    EXPECT_EQ(lines[4], CString(L"Email: a@b   Website: example.org"));
}

// A memory DC in twips with the report's regular body font selected.
class CTwipsDC {
public:
    // The memory DC is compatible with the screen. MM_TWIPS makes one unit 1/1440 inch with y
    // growing upward, the units the report code draws in.
    CTwipsDC()
    {
        m_dc.Attach(::CreateCompatibleDC(nullptr));
        m_dc.SetMapMode(MM_TWIPS);
        CreateReportFont(m_font, kBodyFontHeight, FW_NORMAL, false);
        // The previous font is kept and selected back in the destructor before the DC is deleted,
        // so m_font is not selected when it is destroyed.
        m_pOld = m_dc.SelectObject(&m_font);
    }
    ~CTwipsDC()
    {
        m_dc.SelectObject(m_pOld);
        ::DeleteDC(m_dc.Detach());
    }
    CDC* operator->() { return &m_dc; }
    CDC* Get() { return &m_dc; }
    CFont* Font() { return &m_font; }
    // Width in twips of s in the body font, the measure the fitting checks compare against.
    int Width(const CString& s) { return m_dc.GetTextExtent(s).cx; }

private:
    CDC m_dc;
    CFont m_font;
    CFont* m_pOld = nullptr;
};

bool EndsWith(const CString& s, const CString& strEnd)
{
    return s.GetLength() >= strEnd.GetLength() && s.Right(strEnd.GetLength()) == strEnd;
}

TEST(PrintFrameFitTest, TextsAreCutAtTheEndOnlyWhenTheyDoNotFit)
{
    CTwipsDC dc;
    const CString strShort = L"A. Customer";
    const CString strLong = L"Annabelle Worthington-Smythe and Bartholomew Featherstonehaugh Holdings Limited";
    // At each width the long text must be cut. The result fits, ends in "...", keeps at least one
    // character and starts like the original.
    for (int nWidth : {3000, 1200, 400}) {
        SCOPED_TRACE(nWidth);
        const CString strFitted = FitTextToWidth(dc.Get(), strLong, nWidth);
        EXPECT_LE(dc.Width(strFitted), nWidth);
        EXPECT_TRUE(EndsWith(strFitted, L"..."));
        EXPECT_GT(strFitted.GetLength(), 3) << "an ellipsis alone";
        // The original cut to the kept length. TrimRight drops a blank left at the cut, which the
        // fitted text drops as well.
        CString strStart = strLong.Left(strFitted.GetLength() - 3);
        EXPECT_EQ(strStart.TrimRight().str(), strFitted.Left(strFitted.GetLength() - 3).str());
    }
    // No room for a character before the ellipsis: nothing at all, which
    // a reader takes for the empty field it nearly is; an ellipsis alone
    // would read as a value.
    for (int nWidth : {200, 0, -100})
        EXPECT_EQ(FitTextToWidth(dc.Get(), strLong, nWidth).str(), std::wstring()) << nWidth;
    // A text that fits comes back unchanged, with no ellipsis.
    EXPECT_EQ(FitTextToWidth(dc.Get(), strShort, 3000).str(), strShort.str());
    // Each line of a block alone; short lines and the breaks stay.
    const CString strBlock = strShort + L"\n" + strLong + L"\n12 Main Street";
    // Each line of the block is fitted alone at 3000, and the line breaks are kept.
    const CString strFitted = FitLinesToWidth(dc.Get(), strBlock, 3000);
    EXPECT_EQ(strFitted.str(), (strShort + L"\n" + FitTextToWidth(dc.Get(), strLong, 3000) + L"\n12 Main Street").str());
}

TEST(PrintFrameFitTest, PathsLoseMiddleFoldersAndKeepHeadAndName)
{
    CTwipsDC dc;
    CString strLongPath = L"C:\\Users\\technician\\Documents";
    // Folders are added until the path has at least 170 characters, so only the short-path case
    // can come back whole.
    for (int i = 0; strLongPath.GetLength() < 170; ++i)
        strLongPath += CString::FormatText(L"\\Customers folder %02d", i);
    strLongPath += L"\\Smith residence final test.bld";
    const CString strLead = L"Date of Test: 1/15/2024  Test File: ";
    const CString strName = L"\\Smith residence final test.bld";
    // Rooms just wide enough for each shape of the shortened path, with the
    // part of the room a fitted text leaves free.
    auto Room = [](int nNeeded) { return nNeeded * 16 / 15 + 10; };
    // Widths are measured for three shapes: the head plus the last folder, only the file name, and
    // part of the name.
    const int nHeadAndOneFolder = Room(dc.Width(strLead + L"C:\\Users\\...\\Customers folder 07" + strName));
    const int nNameOnly = Room(dc.Width(strLead + L"...\\Smith residence final test.bld"));
    const int nPartOfName = Room(dc.Width(strLead + L"...\\Smith resi..."));
    struct Case {
        const char* name;
        CString strPath;
        int nWidth;
        CString strStart;    // what the fitted text starts with after the lead
        CString strEnd;      // and ends with
        bool bWhole;         // comes back as it was
    };
    const Case cases[] = {
        {"short path fits", L"C:\\Tests\\house.bld", 10080, L"C:\\Tests\\house.bld", L"house.bld", true},
        {"long path, wide room", strLongPath, 10080, L"C:\\Users\\...\\", L"\\Smith residence final test.bld", false},
        {"long path, narrow room", strLongPath, nHeadAndOneFolder, L"C:\\Users\\...\\", L"\\Smith residence final test.bld", false},
        {"server share", L"\\\\server\\share" + strLongPath.Mid(2), 10080, L"\\\\server\\share\\...\\",
         L"\\Smith residence final test.bld", false},
        {"only the name fits", strLongPath, nNameOnly, L"...\\", L"\\Smith residence final test.bld", false},
        {"not even the name fits", strLongPath, nPartOfName, L"...\\Smith", L"...", false},
        {"forward slashes", L"Z:/work/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/"
                            L"p/q/r/s/t/u/v/w/x/y/z/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/house.bld",
         dc.Width(strLead) + 3000, L"Z:/work/.../", L"/house.bld", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FitPathToWidth returns the lead followed by the path, shortened so that the whole line
        // fits the width.
        const CString strFitted = FitPathToWidth(dc.Get(), strLead, c.strPath, c.nWidth);
        if (c.bWhole) {
            EXPECT_EQ(strFitted.str(), (strLead + c.strPath).str());
            continue;
        }
        EXPECT_LE(dc.Width(strFitted), c.nWidth);
        // The lead is never shortened; only the path after it is.
        ASSERT_TRUE(strFitted.Left(strLead.GetLength()) == strLead) << strFitted.ToAnsi();
        const CString strPart = strFitted.Mid(strLead.GetLength());
        EXPECT_TRUE(strPart.Left(c.strStart.GetLength()) == c.strStart) << strPart.ToAnsi();
        EXPECT_TRUE(EndsWith(strPart, c.strEnd)) << strPart.ToAnsi();
        // Whole folders go: what stays of the middle is the path's own end.
        const int nDots = strPart.Find(L"...");
        if (c.strEnd.GetLength() > 3 && nDots >= 0) {
            const CString strKept = strPart.Mid(nDots + 3);
            EXPECT_TRUE(EndsWith(c.strPath, strKept)) << strPart.ToAnsi();
        }
    }
}

TEST(PrintFrameFitTest, MarkupCellsKeepTheirKeywordsAndFit)
{
    CTwipsDC dc;
    CMarkupText markup;
    // The backslash keywords are markup, not text. A cell that fits comes back unchanged, keywords
    // included.
    const CString strShort = L"\\bold  Volume (m\\super3\\reg)";
    EXPECT_EQ(markup.FitToWidth(dc.Get(), dc.Font(), strShort, 4000).str(), strShort.str());
    const CString strLong = L"  Serial QX-0123456789-0123456789-0123456789 A\\sub F\\reg";
    for (int nWidth : {2000, 1000}) {
        SCOPED_TRACE(nWidth);
        const CString strFitted = markup.FitToWidth(dc.Get(), dc.Font(), strLong, nWidth);
        // Measured with MeasureLine, the fitted cell must fit and still use over half the width,
        // so it is not cut further than needed.
        EXPECT_LE(markup.MeasureLine(dc.Get(), dc.Font(), strFitted), nWidth);
        EXPECT_GT(markup.MeasureLine(dc.Get(), dc.Font(), strFitted), nWidth / 2);
        // The leading blanks and the start of the text survive the cut.
        EXPECT_TRUE(strFitted.Left(9) == L"  Serial ") << strFitted.ToAnsi();
        EXPECT_TRUE(EndsWith(strFitted, L"...")) << strFitted.ToAnsi();
    }
    // A cell too narrow for one character and the ellipsis keeps its
    // keywords and shows nothing; blanks before the text do not count as
    // characters kept.
    for (int nWidth : {150, 0}) {
        SCOPED_TRACE(nWidth);
        const CString strNarrow = markup.FitToWidth(dc.Get(), dc.Font(), L"\\bold  Pre-Test", nWidth);
        EXPECT_EQ(strNarrow.Find(L"..."), -1) << strNarrow.ToAnsi();
        EXPECT_EQ(strNarrow.Left(5).str(), std::wstring(L"\\bold")) << strNarrow.ToAnsi();
        EXPECT_EQ(strNarrow.Find(L"P"), -1) << strNarrow.ToAnsi();
    }
    // An empty cell stays empty even at width 0.
    EXPECT_EQ(markup.FitToWidth(dc.Get(), dc.Font(), L"", 0).str(), std::wstring());
    // Lines of a cell are fitted one by one.
    const CString strTwo = L"Model\\n" + strLong;
    const CString strFitted = markup.FitToWidth(dc.Get(), dc.Font(), strTwo, 2000);
    EXPECT_TRUE(strFitted.Left(7) == L"Model\\n") << strFitted.ToAnsi();
    EXPECT_EQ(CMarkupText::SplitLines(strFitted).size(), 2u);
}

TEST(PrintFrameDrawTest, RulePenLineTextAndDeviceRect)
{
    CMetafileRecorder recorder(MM_TWIPS);
    ASSERT_TRUE(recorder.IsReady());
    CFont font;
    ASSERT_TRUE(CreateReportFont(font, -200, FW_NORMAL, false));
    recorder.Dc().SelectObject(&font);
    // With 230 as the second argument, the line lands 115 (half of 230) below -3000 and its pen is
    // 23 (a tenth) wide. It runs 10080 twips from x 720.
    PrintReportRule(&recorder.Dc(), 230, 720, -3000);
    DrawReportPenLine(&recorder.Dc(), 4, 0, 0, 100, 0);
    // The returned extent is what was drawn. The first recorded text starts at x 720.
    const CSize extent = PrintReportText(&recorder.Dc(), 5000, 720, -4000, L"Flow\tat 50 Pa");
    EXPECT_GT(extent.cx, 0);
    const CRecordedDrawing drawing = recorder.Finish();
    ASSERT_EQ(drawing.lines.size(), 2u);
    EXPECT_EQ(drawing.lines[0].from.x, 720);
    EXPECT_EQ(drawing.lines[0].from.y, -3115);
    EXPECT_EQ(drawing.lines[0].to.x, 720 + 10080);
    EXPECT_EQ(drawing.lines[0].to.y, -3115);
    EXPECT_EQ(drawing.lines[0].pen.lopnWidth.x, 23);
    EXPECT_EQ(drawing.lines[1].pen.lopnWidth.x, 1);   // never thinner than 1
    ASSERT_FALSE(drawing.texts.empty());
    EXPECT_EQ(drawing.texts[0].pt.x, 720);
    EXPECT_EQ(drawing.texts[0].font.lfHeight, -200);
    // Report fonts use the Arial face at the height requested.
    EXPECT_EQ(std::wstring(drawing.texts[0].font.lfFaceName), L"Arial");

    // 2550 pixels across 12245 twips; y changes sign.
    const CRect rc = TwipsToDevice(CRect(720, -612, 3960, -2592), 2550, 12245);
    // 720 * 2550 / 12245 = 149.9 gives 149, and 2592 gives 539.8, so 539: the results are
    // truncated.
    EXPECT_EQ(rc, CRect(149, 127, 824, 539));
    // A page width of 0 twips gives an empty rectangle.
    EXPECT_EQ(TwipsToDevice(CRect(1, 1, 2, 2), 100, 0), CRect(0, 0, 0, 0));
}

// A view as the program builds it, printing through a metafile page that
// stands for a 216 x 279 mm sheet at 300 dpi.
class PrintFrameViewTest : public ::testing::Test, public CUiPrintAnswerer {
protected:
    // Forwards the print dialog to the fixture, so each test can set the page range and read what
    // the dialog showed.
    class CAnswerer : public CTestAnswerer, public CUiPrintAnswerer {
    public:
        PrintFrameViewTest* pTest = nullptr;
        INT_PTR AnswerPrintDialog(const CUiPrintDialog& d, CUiPrintAnswer& a) override
        {
            return pTest->AnswerPrintDialog(d, a);
        }
    };
    void SetUp() override
    {
        // The user data root points at a fresh temporary folder during the test and is put back in
        // TearDown.
        m_savedRoot = g_strUserDataRoot;
        g_strUserDataRoot = MakeTempFolder(L"printframeroot").c_str();
        m_pView = new CSimbrel1View;
        m_answerer.pTest = this;
        // The previous answerer is saved and restored in TearDown.
        m_pOld = AfxSetUiAnswerer(&m_answerer);
        // Print job calls go to m_sink, which only counts pages.
        m_template.m_pJobSink = &m_sink;
        m_pView->m_pPrintInfoTemplate = &m_template;
        // AnswerPrintDialog hands out this recorder's DC as the printer DC.
        m_pRecorder = std::make_unique<CMetafileRecorder>();
    }
    void TearDown() override
    {
        AfxSetUiAnswerer(m_pOld);
        delete m_pView;
        g_strUserDataRoot = m_savedRoot;
    }
    INT_PTR AnswerPrintDialog(const CUiPrintDialog& d, CUiPrintAnswer& a) override
    {
        // The dialog as shown is kept so tests can check nMaxPage.
        m_shown = d;
        a.hDC = m_pRecorder->Dc().GetSafeHdc();
        // 2550 x 3300 pixels at 300 dpi is 8.5 x 11 inches.
        a.caps = CPageCaps{216, 279, 2550, 3300, 300, 300};
        a.nFromPage = m_nFrom;
        a.nToPage = m_nTo;
        return IDOK;
    }
    struct CSink : CPrintJobSink {
        int nPages = 0;
        int StartDoc(CDC*, const DOCINFOW*) override { return 1; }
        // StartPage returns the running count, so nPages ends as the number of pages printed.
        int StartPage(CDC*) override { return ++nPages; }
        int EndPage(CDC*) override { return 1; }
        int EndDoc(CDC*) override { return 1; }
        int AbortDoc(CDC*) override { return 1; }
    };

    CString m_savedRoot;
    CSimbrel1View* m_pView = nullptr;
    CAnswerer m_answerer;
    CUiAnswerer* m_pOld = nullptr;
    CSink m_sink;
    CPrintInfo m_template;
    std::unique_ptr<CMetafileRecorder> m_pRecorder;
    CUiPrintDialog m_shown{0, 0};
    // Handed back as the chosen page range; both stay 0 unless a test sets them.
    UINT m_nFrom = 0, m_nTo = 0;
};

TEST_F(PrintFrameViewTest, PrintBeforeAnyReportGivesOneBlankPage)
{
    // Saved so the check at the end can show printing left g_bLiveReadings unchanged.
    const int nLive = g_bLiveReadings;
    EXPECT_TRUE(m_pView->OnFilePrint());
    // With no report chosen, the dialog offers one page and that page prints with no text or
    // lines.
    EXPECT_EQ(m_shown.nMaxPage, 1u);
    EXPECT_EQ(m_sink.nPages, 1);
    const CRecordedDrawing drawing = m_pRecorder->Finish();
    EXPECT_TRUE(drawing.texts.empty());
    EXPECT_TRUE(drawing.lines.empty());
    EXPECT_EQ(g_bLiveReadings, nLive);
}

TEST_F(PrintFrameViewTest, FirstPageHeaderWithoutLogoCentresTheLetterheadInTheFullColumn)
{
    m_pView->m_pBusinessInfo->m_strBusinessName = L"Tight Homes";
    m_pView->m_pBusinessInfo->m_strAddress = L"1 Main St";
    m_pView->m_nReportType = kReportTest;
    m_pView->m_nTotalPages = 4;
    CPrintInfo info;
    info.m_nCurPage = 1;
    info.m_PageCaps = CPageCaps{216, 279, 2550, 3300, 300, 300};
    m_pView->m_PageCaps = info.m_PageCaps;
    CDC& dc = m_pRecorder->Dc();
    dc.SetMapMode(MM_TWIPS);
    CFont title, text;
    CreateReportFont(title, kTitleFontHeight, FW_BOLD, false);
    CreateReportFont(text, kBodyFontHeight, FW_NORMAL, false);
    CFont* pOld = dc.SelectObject(&text);
    TEXTMETRICW tm{};
    dc.GetTextMetrics(&tm);
    // One body line: cell height plus external leading.
    const int h = tm.tmHeight + tm.tmExternalLeading;
    const CPoint pt = m_pView->PrintPageHeader(&dc, &info, IDS_REPORT_BUILDING_LEAKAGE_TEST, &title, &text, 720, -720);
    dc.SelectObject(pOld);
    const CRecordedDrawing drawing = m_pRecorder->Finish();

    // Minus a twentieth of the 12245-twip page width, which integer division gives as -612. This
    // is the y the title must sit at.
    const int T = -12245 / 20;
    const CRecordedText* pTitle = drawing.Find(L"BUILDING LEAKAGE TEST");
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pTitle->font.lfHeight, -220);
    EXPECT_EQ(pTitle->font.lfWeight, 700);
    EXPECT_EQ(pTitle->pt.y, T);
    const CRecordedText* pName = drawing.Find(L"Tight Homes");
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(pName->font.lfWeight, 400);
    // Centred in 720..10800: the text's middle lies at 5760.
    dc.Attach(::CreateCompatibleDC(nullptr));
    dc.SetMapMode(MM_TWIPS);
    dc.SelectObject(&text);
    const int nWidth = dc.GetTextExtent(CString(L"Tight Homes")).cx;
    ::DeleteDC(dc.Detach());
    // The middle of the name must lie within 30 twips of 720 + 10080 / 2 = 5760.
    EXPECT_NEAR(pName->pt.x + nWidth / 2, 720 + 10080 / 2, 30);
    // The rule lies at least 180 below the logo box.
    ASSERT_EQ(drawing.lines.size(), 1u);
    // T - 1980 is -2592, so the rule must lie at or below -2772 less half a line.
    EXPECT_LE(drawing.lines[0].from.y, T - 1980 - 180 - h / 2);
    EXPECT_EQ(drawing.lines[0].from.x, 720);
    EXPECT_EQ(pt.x, 720);
    // The returned point, where the body starts, is a full line h below -2772.
    EXPECT_EQ(pt.y, T - 1980 - 180 - h);
}

TEST_F(PrintFrameViewTest, LaterPagesCarryTheTitleAndPageCount)
{
    m_pView->m_nReportType = kReportZoneData;
    m_pView->m_nTotalPages = 5;
    CPrintInfo info;
    // Page 2 is a later page, so it gets the one-line title with the page count instead of the
    // first-page letterhead.
    info.m_nCurPage = 2;
    CDC& dc = m_pRecorder->Dc();
    dc.SetMapMode(MM_TWIPS);
    CFont title, text;
    CreateReportFont(title, kTitleFontHeight, FW_BOLD, false);
    CreateReportFont(text, kBodyFontHeight, FW_NORMAL, false);
    m_pView->PrintPageHeader(&dc, &info, IDS_REPORT_ZONE_DATA_REPORT, &title, &text, 720, -720);
    const CRecordedDrawing drawing = m_pRecorder->Finish();
    const CRecordedText* pHead = drawing.Find(L"Zone Data Report   Page 2 of 5");
    ASSERT_NE(pHead, nullptr);
    // That line sits at the top argument -720, not at T.
    EXPECT_EQ(pHead->pt.y, -720);
    EXPECT_EQ(pHead->font.lfHeight, -220);
    EXPECT_EQ(drawing.lines.size(), 1u);   // the zone report's rule
}

TEST_F(PrintFrameViewTest, TestReportPlanFromTheViewsRecords)
{
    m_pView->m_bTestOpen = 1;
    CTestGraph1* g = m_pView->m_pTestGraph;
    g->m_CompletedTests[0] = 1;
    g->m_StationCount[0] = 20;
    g->m_TestRowCount[0][0] = 20;
    // The text ends with \r\n, so CountTextLines counts 2 lines, not 3.
    m_pView->m_pComments->m_strComments = L"one\r\ntwo\r\n";
    m_pView->m_nReportType = kReportTest;
    CPrintInfo info;
    m_nFrom = 0;
    EXPECT_TRUE(m_pView->OnPreparePrinting(&info));
    // One 20-row test gives 4 pages, with the comments starting on page 4 and both lines on it, as
    // in the plan cases.
    EXPECT_EQ(m_shown.nMaxPage, 4u);
    EXPECT_EQ(m_pView->m_nTotalPages, 4);
    EXPECT_EQ(m_pView->m_nFirstCommentsPage, 4);
    EXPECT_EQ(m_pView->m_nCommentLinesOnPage, std::vector<int>{2});
    EXPECT_EQ(info.GetMinPage(), 1u);
    EXPECT_EQ(info.GetMaxPage(), 4u);
}

}  // namespace
