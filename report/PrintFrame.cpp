/*
 * Plans the page counts of the test and zone data reports, decides which of the nine report
 * commands are enabled, builds the letterhead and later-page title texts, and draws text, rules
 * and label-symbol pairs on pages in twips with y pointing up. The fit routines shorten plain text
 * and file paths by measuring candidates in the DC's current font, so the output font must already
 * be selected into the DC. PlanTestReport fills the two-page flag of each test and the line count
 * of each comments page in the same pass that counts the pages.
 */
#include "report/PrintFrame.h"

#include <algorithm>

#include "pages/BusinessInfoDialog.h"
#include "res/resource.h"
#include "textlayout/MarkupText.h"

// The line pitch comes from the font currently selected into pDC: its character height plus its
// external leading.
int GetLineHeight(CDC* pDC)
{
    TEXTMETRICW tm{};
    pDC->GetTextMetrics(&tm);
    return tm.tmHeight + tm.tmExternalLeading;
}

// Only standard code 1 with both slots filled gets the smaller height; any non-zero flag counts as
// true.
int GetBodyFontHeight(int bBothSlotsHaveTests, int nStandard)
{
    return bBothSlotsHaveTests && nStandard == 1 ? kSmallBodyFontHeight : kBodyFontHeight;
}

// The negative heights the constants use ask GDI for a character height rather than a cell height,
// and width 0 lets the font mapper choose the width.
bool CreateReportFont(CFont& font, int nHeight, int nWeight, bool bUnderline)
{
    return font.CreateFont(nHeight, 0, 0, 0, nWeight, FALSE, bUnderline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                           0, FF_SWISS, L"Arial");
}

// Counts pages in report order: two pages, one page per completed test, one more for each test
// that needs two, one further page, then the comments pages. Example: one test in each slot, where
// slot 1's test has 28 rows and 4 deviations under standard 2 (32 > 30, so two pages), gives 2 + 2
// + 1 = 5 pages, so page 6 is the first comments page.
CTestReportPlan PlanTestReport(const CTestReportPlanInput& input)
{
    CTestReportPlan plan;
    int nPages = 2;
    int nTests[2];
    for (int d = 0; d < 2; ++d) {
        // Clamping keeps every index below kMaxReportTests and turns a negative count into 0
        // tests.
        nTests[d] = std::clamp(input.nCompletedTests[d], 0, kMaxReportTests);
        nPages += nTests[d];
    }
    for (int d = 1; d >= 0; --d) {
        for (int t = 0; t < nTests[d]; ++t) {
            int nRows = input.nRowCount[d][t];
            // Deviation rows are added only when the standard code is not 1.
            if (input.nStandard != 1)
                nRows += input.nDeviations[d][t];
            plan.bTestOnTwoPages[d][t] = nRows > kTestRowsOnOnePage ? 1 : 0;
            nPages += plan.bTestOnTwoPages[d][t];
        }
    }
    ++nPages;
    // The first comments page is already counted here, so the loop below adds a page only for each
    // further one.
    plan.nFirstCommentsPage = nPages;
    // Every line gets a place: as many comments pages as the lines need.
    int nLines = std::max(input.nCommentLines, 0);
    // This first entry exists even with no comment lines; each further page appends one entry.
    plan.commentLinesOnPage.push_back(0);
    for (size_t k = 0; nLines > 0; ++k) {
        if (k == plan.commentLinesOnPage.size())
            plan.commentLinesOnPage.push_back(0);
        // Example: 130 lines give pages of 48, 48 and 34 and add two pages; exactly 48 lines fill
        // the first page and add none.
        if (nLines > kCommentLinesPerPage) {
            plan.commentLinesOnPage[k] = kCommentLinesPerPage;
            nLines -= kCommentLinesPerPage;
            ++nPages;
        } else {
            plan.commentLinesOnPage[k] = nLines;
            nLines = 0;
        }
    }
    plan.nPages = nPages;
    return plan;
}

int PlanZoneDataReport(int nEntries, int nTableLines)
{
    // Page 1 takes 12 data rows and each later page 40, so r ends as minus the free rows on the
    // last data page. Example: 60 entries give r = 48, then 8, then -32, and 3 pages; a 15-line
    // table fits in the 32 free rows, so no page is added.
    int nPages = 1;
    int r = nEntries - 12;
    while (r > 0) {
        ++nPages;
        r -= 40;
    }
    // -r rows are free on the last page with data; the table goes there only
    // when it has fewer lines, and never on page 1.
    if (r >= -nTableLines)
        ++nPages;
    return nPages;
}

// Example: 3 active zones give 14 lines for one slot, and 2 x 11 + 3 = 25 lines with both.
int GetZoneReportTableLines(int nActiveZones, int bBothSlotsHaveTests)
{
    return bBothSlotsHaveTests ? 2 * (nActiveZones + 8) + 3 : nActiveZones + 11;
}

// Any id that GetReportCommandType maps to a type counts, so the nine ids listed there are the
// only report commands.
bool IsReportCommand(UINT nID)
{
    return GetReportCommandType(nID) != kReportNone;
}

// The print, preview and PDF ids of one report map to the same type; every other id gives
// kReportNone.
int GetReportCommandType(UINT nID)
{
    switch (nID) {
    case ID_PRINT_TEST_REPORT:
    case ID_PREVIEW_TEST_REPORT:
    case ID_PDF_TEST_REPORT: return kReportTest;
    case ID_PRINT_GRAPH:
    case ID_PREVIEW_GRAPH:
    case ID_PDF_GRAPH: return kReportGraph;
    case ID_PRINT_ZONE_DATA_REPORT:
    case ID_PREVIEW_ZONE_DATA_REPORT:
    case ID_PDF_ZONE_DATA_REPORT: return kReportZoneData;
    default: return kReportNone;
    }
}

int GetReportCommandAction(UINT nID)
{
    switch (nID) {
    case ID_PRINT_TEST_REPORT:
    case ID_PRINT_GRAPH:
    case ID_PRINT_ZONE_DATA_REPORT: return 1;
    case ID_PREVIEW_TEST_REPORT:
    case ID_PREVIEW_GRAPH:
    case ID_PREVIEW_ZONE_DATA_REPORT: return 2;
    case ID_PDF_TEST_REPORT:
    case ID_PDF_GRAPH:
    case ID_PDF_ZONE_DATA_REPORT: return 3;
    default: return 0;
    }
}

// Every report needs an open test with data in some slot and no test running. The zone data report
// also needs a zonal test whose method letter is 'A' or 'S' in the slot that counts: the only slot
// with data, or the current direction when both slots have data. The PDF commands also need the
// PDF driver.
bool IsReportCommandEnabled(UINT nID, const CReportCommandInput& input)
{
    const int nType = GetReportCommandType(nID);
    if (nType == kReportNone)
        return false;
    const bool bStandard = input.bTestOpen && input.nDirectionsWithData != -1 && !input.bTestInProgress;
    bool bEnabled = bStandard;
    if (nType == kReportZoneData) {
        int d = input.nDirectionsWithData;
        if (d == 2 || d == -1)
            d = input.nCurrentDirection;
        // A slot index outside 0..1 gives no method letter, which disables the zone data report.
        const wchar_t chMethod = d >= 0 && d < 2 ? input.chMethod[d] : 0;
        bEnabled = bStandard && input.bZonal && (chMethod == L'A' || chMethod == L'S');
    }
    if (GetReportCommandAction(nID) == 3)
        bEnabled = bEnabled && input.bPdfDriverAvailable;
    return bEnabled;
}

// The address and the city line are always pushed; every other line is left out when it is empty.
std::vector<CString> GetLetterheadLines(const CBusinessInfoDialog& b)
{
    std::vector<CString> lines;
    if (!b.m_strBusinessName.IsEmpty())
        lines.push_back(b.m_strBusinessName);
    if (!b.m_strNameLine2.IsEmpty())
        lines.push_back(b.m_strNameLine2);
    lines.push_back(b.m_strAddress);
    if (!b.m_strAddressLine2.IsEmpty())
        lines.push_back(b.m_strAddressLine2);
    // With no city, a single space keeps the line in place; otherwise state and zip follow even
    // when they are empty.
    lines.push_back(b.m_strCity.IsEmpty() ? CString(L" ") : b.m_strCity + L", " + b.m_strState + L" " + b.m_strZip);

    CString strPhone;
    if (!b.m_strPhone.IsEmpty())
        strPhone = LoadText(IDS_REPORT_PHONE) + L" " + b.m_strPhone;
    // Phone and fax share one line, separated by a space; email and website share the next one,
    // separated by three spaces.
    if (!b.m_strFax.IsEmpty()) {
        if (!strPhone.IsEmpty())
            strPhone += L" ";
        strPhone += LoadText(IDS_REPORT_FAX) + L" " + b.m_strFax;
    }
    if (!strPhone.IsEmpty())
        lines.push_back(strPhone);

    CString strElectronic;
    if (!b.m_strEmail.IsEmpty())
        strElectronic = LoadText(IDS_REPORT_EMAIL) + L" " + b.m_strEmail;
    if (!b.m_strWebsite.IsEmpty()) {
        if (!strElectronic.IsEmpty())
            strElectronic += L"   ";
        strElectronic += LoadText(IDS_REPORT_WEBSITE) + L" " + b.m_strWebsite;
    }
    if (!strElectronic.IsEmpty())
        lines.push_back(strElectronic);
    return lines;
}

// Example: title T, page 2 of 5 gives T, three spaces, the loaded page word, a space, and 2 of 5.
CString GetLaterPageTitle(const CString& strTitle, int nPage, int nTotalPages)
{
    CString strPages;
    strPages.Format(L"%d of %d", nPage, nTotalPages);
    return strTitle + L"   " + LoadText(IDS_REPORT_PAGE) + L" " + strPages;
}

// Example: 210 mm gives 210 / 25.4 x 1440 = 11905.5, truncated to 11905.
int MillimetresToTwips(int nMillimetres)
{
    return static_cast<int>(nMillimetres / 25.4 * 1440.0);
}

// In MM_TWIPS a bottom of y - 1 lies just below the top. DT_NOCLIP draws the text whatever the
// rectangle's height, so only the left edge and the top matter. The returned extent is
// GetTextExtent's, which measures the string as a single line.
CSize PrintReportText(CDC* pDC, int nWidth, int x, int y, const CString& strText)
{
    CRect rc(x, y, x + nWidth, y - 1);
    pDC->DrawText(strText, &rc, DT_NOCLIP | DT_EXPANDTABS | DT_NOPREFIX);
    return pDC->GetTextExtent(strText);
}

// Example: thickness 230 gives a pen 23 units wide; thickness 4 gives 0.9, which truncates to 0
// and is raised to 1. The old pen is selected back before pen is destroyed at the end of the
// scope.
void DrawReportPenLine(CDC* pDC, int nThickness, int x1, int y1, int x2, int y2)
{
    const int nWidth = std::max(1, static_cast<int>(nThickness / 10.0 + 0.5));
    CPen pen;
    pen.CreatePen(PS_SOLID, nWidth, RGB(0, 0, 0));
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    pDC->SelectObject(pOldPen);
}

// The line height sets both the drop and the thickness: a height of 230 draws the rule 115 below y
// with a 23-unit pen.
void PrintReportRule(CDC* pDC, int nLineHeight, int x, int y)
{
    DrawReportPenLine(pDC, nLineHeight, x, y - nLineHeight / 2, x + kReportColumnWidth, y - nLineHeight / 2);
}

// Example: 2400 device pixels across a 12000-twip page give s = 0.2, so a twips rectangle with
// left 720 and top -720 maps to left 144 and top 144. A page width that is not positive gives an
// empty rectangle instead of a division by zero.
CRect TwipsToDevice(const CRect& rcTwips, int nHorzRes, int nPageWidthTwips)
{
    if (nPageWidthTwips <= 0)
        return CRect(0, 0, 0, 0);
    const double s = static_cast<double>(nHorzRes) / nPageWidthTwips;
    return CRect(static_cast<int>(rcTwips.left * s), -static_cast<int>(rcTwips.top * s),
                 static_cast<int>(rcTwips.right * s), -static_cast<int>(rcTwips.bottom * s));
}

// The symbol box starts h / 2 to the right of rc and is h wide, where h comes from the font
// currently selected into pDC, not from pFont.
void PrintReportLabelAndSymbol(CDC* pDC, CMarkupText& renderer, CFont* pFont, const CRect& rc,
                               const CString& strLabel, const CString& strSymbol)
{
    const int h = GetLineHeight(pDC);
    renderer.DrawLine(pDC, rc, pFont, strLabel, CMarkupText::kAlignRight);
    const CRect rcSymbol(rc.right + h / 2, rc.top, rc.right + h / 2 + h, rc.bottom);
    renderer.DrawLine(pDC, rcSymbol, pFont, strSymbol, CMarkupText::kAlignLeft);
}

// Example: the label Flow: (m3/h) with an empty value gives Flow:. A label without a colon, or any
// label whose value is not empty, comes back whole.
CString CutLabelAfterColon(const CString& strLabel, const CString& strValue)
{
    if (!strValue.IsEmpty())
        return strLabel;
    const int n = strLabel.Find(L':');
    return n < 0 ? strLabel : strLabel.Left(n + 1);
}

// Any letter other than 'D' or 'P' gives an empty string.
CString GetTestDirectionText(wchar_t chLetter)
{
    if (chLetter == L'D')
        return LoadText(IDS_DEPRESSURIZATION);
    if (chLetter == L'P')
        return LoadText(IDS_PRESSURIZATION);
    return CString();
}

// Example: a, CR, LF, b counts 1 at the CR and 1 for the last line b; a, CR, LF counts only 1; a
// lone LF ends no line, so a, LF, b counts as one line.
int CountTextLines(const CString& strText)
{
    const int n = strText.GetLength();
    if (n == 0)
        return 0;
    int nLines = 0;
    for (int i = 0; i < n; ++i) {
        const wchar_t ch = strText.GetAt(i);
        if (ch == L'\r' || ch == L'\f')
            ++nLines;
    }
    const wchar_t chLast = strText.GetAt(n - 1);
    // A CR LF pair ends with LF: the line it ends is counted at its CR.
    if (chLast != L'\r' && chLast != L'\f' && !(chLast == L'\n' && n >= 2 && strText.GetAt(n - 2) == L'\r'))
        ++nLines;
    return nLines;
}

namespace {

constexpr const wchar_t* kEllipsis = L"...";

int TextWidthOf(CDC* pDC, const CString& strText)
{
    return pDC->GetTextExtent(strText).cx;
}

bool IsPathSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

}  // namespace

// The whole text is measured first, so text that fits costs one measurement. The search keeps nLow
// at a length already accepted and nHigh at most length - 1, because the whole text did not fit.
// Rounding nMid up makes the range shrink when nLow = nHigh - 1. Example: 10 characters search
// 0..9 and try 5 first.
CString FitTextToWidth(CDC* pDC, const CString& strText, int nRoom)
{
    if (TextWidthOf(pDC, strText) <= nRoom)
        return strText;
    const int nWidth = GetFittingWidth(nRoom);
    // The longest start that fits with the ellipsis: widths grow with the
    // length, so halving the range finds it.
    int nLow = 0;
    int nHigh = strText.GetLength() - 1;
    while (nLow < nHigh) {
        const int nMid = (nLow + nHigh + 1) / 2;
        if (TextWidthOf(pDC, strText.Left(nMid) + kEllipsis) <= nWidth)
            nLow = nMid;
        else
            nHigh = nMid - 1;
    }
    CString strStart = strText.Left(nLow);
    // Trailing spaces are dropped so the ellipsis follows the last visible character.
    strStart.TrimRight();
    // No room for a single character: nothing, never an ellipsis alone.
    return strStart.IsEmpty() ? strStart : strStart + kEllipsis;
}

// The text after the last line feed, or all of it when there is none, becomes the final line. A
// trailing line feed leaves an empty final line, which comes back as it is. Carriage returns stay
// inside the lines and are measured with them.
CString FitLinesToWidth(CDC* pDC, const CString& strText, int nWidth)
{
    CString strFitted;
    int nStart = 0;
    for (;;) {
        const int nEnd = strText.Find(L'\n', nStart);
        const CString strLine = nEnd < 0 ? strText.Mid(nStart) : strText.Mid(nStart, nEnd - nStart);
        strFitted += FitTextToWidth(pDC, strLine, nWidth);
        if (nEnd < 0)
            break;
        strFitted += L'\n';
        nStart = nEnd + 1;
    }
    return strFitted;
}

CString FitPathToWidth(CDC* pDC, const CString& strLead, const CString& strPath, int nRoom)
{
    if (TextWidthOf(pDC, strLead + strPath) <= nRoom)
        return strLead + strPath;
    const int nWidth = GetFittingWidth(nRoom);
    const int n = strPath.GetLength();
    int nName = n;
    // nName ends at the index just after the last separator, or at 0 when the path has none.
    while (nName > 0 && !IsPathSeparator(strPath.GetAt(nName - 1)))
        --nName;
    // The head is the drive or server and the first folder: "C:\Users\",
    // "\\server\share\"; the folders between it and the name may go.
    int nHead = 0;
    // The head needs four separators in a UNC path, two in a path with a drive letter, and one in
    // any other path.
    int nSeparators = strPath.Left(2) == L"\\\\" ? 4 : (strPath.GetLength() > 1 && strPath.GetAt(1) == L':' ? 2 : 1);
    for (int i = 0; i < nName && nSeparators > 0; ++i) {
        if (IsPathSeparator(strPath.GetAt(i))) {
            nHead = i + 1;
            --nSeparators;
        }
    }
    // When too few separators come before the name, there is no head, and the short form with a
    // head is skipped below.
    if (nSeparators > 0)
        nHead = 0;
    const CString strHead = strPath.Left(nHead);
    const CString strName = strPath.Mid(nName);
    // The ellipsis is joined to the name with the path's own last separator, or with a backslash
    // when the name has none before it.
    const CString strSeparator = nName > 0 ? strPath.Mid(nName - 1, 1) : CString(L"\\");
    // As many of the last folders as fit, whole folders at a time: the
    // kept part starts just after a separator of the middle.
    for (int nFrom = nHead + 1; nFrom < nName; ++nFrom) {
        // Only starts that follow a separator are tried, so folders are kept whole; the earliest
        // start keeps the most folders.
        if (!IsPathSeparator(strPath.GetAt(nFrom - 1)))
            continue;
        const CString strTry = strLead + strHead + kEllipsis + strSeparator + strPath.Mid(nFrom, nName - nFrom) + strName;
        if (TextWidthOf(pDC, strTry) <= nWidth)
            return strTry;
    }
    const CString strShort = strLead + strHead + kEllipsis + strSeparator + strName;
    if (nHead > 0 && TextWidthOf(pDC, strShort) <= nWidth)
        return strShort;
    const CString strNameOnly = strLead + kEllipsis + strSeparator + strName;
    if (TextWidthOf(pDC, strNameOnly) <= nWidth)
        return strNameOnly;
    return FitTextToWidth(pDC, strNameOnly, nRoom);
}
