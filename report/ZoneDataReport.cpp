// The zone data report's pages: the zone pressure chart and zone table on
// page 1, the data rows over the pages, and the ZPD input table at the end.
#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/TestResultsDialog.h"
#include "calc/ZoneDataDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "report/PrintFrame.h"
#include "report/ZoneReport.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

constexpr int kZoneFontHeight = -180;
constexpr int kZoneColumns = 7;
// There are seven columns, each centred on a multiple of the 1440 step. kZoneTableTop is the y
// where page 1's zone table begins, below the chart.
constexpr int kZoneColumnStep = 1440;
constexpr int kZpdLeft = 720;
constexpr int kZpdIndent = 1000;
constexpr int kZpdValueX = 3200;
constexpr int kZpdUnderline = 4000;
constexpr int kZoneTableTop = -7800;

// Appends "-P" and the zone's settings index, so zone 2 named "Attic" reads "Attic-P2".
CString ZoneLabel(const CTestSettingsDialog& settings, int nSlot, int z)
{
    return settings.m_strZoneName[nSlot][z] + CString::FormatText(L"-P%d", z);
}

}  // namespace

// Column k spans from step (k - 1) to step (k + 1), centred on step k. Column 1 covers 0..2880, so
// neighbouring cells overlap by one step. nLowest starts at 0 and keeps the smallest DrawText
// result. Callers add it to y, so the row advances by its tallest cell.
int CSimbrel1View::PrintZoneTableRow(CDC* pDC, int y, int L, const CString* pTexts)
{
    int nLowest = 0;
    for (int k = 1; k <= kZoneColumns; ++k) {
        CRect rc(kZoneColumnStep * k - kZoneColumnStep, y, kZoneColumnStep * k + kZoneColumnStep, y - 15 * L);
        nLowest = std::min(nLowest, pDC->DrawText(pTexts[k - 1], &rc, DT_CENTER | DT_NOPREFIX));
    }
    return nLowest;
}

// The two cells are 2880 wide and overlap by 720, with the second beginning at x0 + 2160. The
// result is the smaller of 0 and both heights, for the caller to add to y.
int CSimbrel1View::PrintTwoCellRow(CDC* pDC, int x0, int y, int L, const CString& strFirst,
                                   const CString& strSecond)
{
    CRect rcFirst(x0, y, x0 + 2880, y - 15 * L);
    CRect rcSecond(x0 + 2160, y, x0 + 5040, y - 15 * L);
    const int h1 = pDC->DrawText(strFirst, &rcFirst, DT_CENTER | DT_NOPREFIX);
    const int h2 = pDC->DrawText(strSecond, &rcSecond, DT_CENTER | DT_NOPREFIX);
    return std::min({0, h1, h2});
}

double CSimbrel1View::AverageBaselineMarkerValue(int nSlot) const
{
    return GetAverageBaselineMarkerValue(*m_pTestGraph, nSlot);
}

CString CSimbrel1View::GetLargestRingText(int nSlot) const
{
    // Without an equipment page, the ring text is formatted for fan code '3'.
    const wchar_t chFan = m_pEquipment != nullptr ? m_pEquipment->m_chFanCode : L'3';
    return FormatLargestRingText(GetLargestRing(*m_pTestGraph, nSlot), chFan, LoadText(IDS_OPEN), LoadText(IDS_RING));
}

int CSimbrel1View::PrintZpdInputTable(CDC* pDC, int y, int L, CFont* pBoldFont, CFont* pRegularFont)
{
    const CTestSettingsDialog& settings = *m_pSettings;
    CFont* pOldFont = pDC->SelectObject(pBoldFont);
    y -= 3 * L;
    PrintText(pDC, kReportColumnWidth, kZpdLeft, y, LoadText(IDS_ZR_ZPD_INPUT_TABLE));

    // Two slots with data give two blocks, slot 1 first. A count of 0 or 1 picks that slot, and
    // any other count picks the current direction. Every value but 1 ends as slot 0.
    const int nWithData = m_pTestGraph->GetDirectionsWithData();
    const bool bTwoBlocks = nWithData == 2;
    int nSingle = nWithData == 0 || nWithData == 1 ? nWithData : g_nCurrentDirection;
    if (nSingle != 1)
        nSingle = 0;
    const int nBlocks[2] = {bTwoBlocks ? 1 : nSingle, 0};
    const int nBlockCount = bTwoBlocks ? 2 : 1;
    const int nIndent = bTwoBlocks ? kZpdIndent : 0;
    // With L = 200, the gap w is 300.
    const int w = 3 * L / 2;
    const CString strUnitPa = LoadText(IDS_UNIT_PA);
    for (int b = 0; b < nBlockCount; ++b) {
        const int nSlot = nBlocks[b];
        int x = kZpdLeft;
        pDC->SelectObject(pBoldFont);
        if (bTwoBlocks) {
            y -= L + w;
            // Only with two blocks does each block get a direction heading and have its texts
            // indented by kZpdIndent.
            PrintText(pDC, kReportColumnWidth, kZpdLeft, y, LoadText(nSlot == 1 ? IDS_DEPRESSURIZATION : IDS_PRESSURIZATION));
            x = kZpdLeft + kZpdIndent;
        }
        y -= w;
        pDC->SelectObject(pRegularFont);
        PrintText(pDC, kReportColumnWidth, x, y,
                  LoadText(IDS_ZR_BASELINE_STD_DEVIATION) +
                      FormatBaselineValue(AverageBaselineMarkerValue(nSlot), strUnitPa, LoadText(IDS_TR_NOT_AVAILABLE)));
        y -= w;

        pDC->SelectObject(pBoldFont);
        // The two-cell rows start at nIndent (0 or 1000), while the texts and the 4000-long
        // underline start at x.
        y += PrintTwoCellRow(pDC, nIndent, y, L, LoadText(IDS_ZR_ZONE_NAME), LoadText(IDS_ZR_ZONE_TO_OUTSIDE_AT_50));
        y -= L / 4;
        DrawPenLine(pDC, L, x, y, x + kZpdUnderline, y);

        pDC->SelectObject(pRegularFont);
        y -= L;
        // Only active zones print. nRow counts from kFirstZone including inactive zones, so it
        // follows the zone, not the printed position.
        for (int z = CTestSettingsDialog::kFirstZone; z <= CTestSettingsDialog::kLastZone; ++z) {
            if (!settings.m_nZoneActive[nSlot][z])
                continue;
            const int nRow = z - CTestSettingsDialog::kFirstZone;
            CString strValue;
            // Two blocks read the stored report text of each slot, while one block asks the zone
            // data for the text. Without zone data the value stays empty, but its sign is still
            // turned.
            if (m_pZoneData != nullptr)
                strValue = bTwoBlocks ? m_pZoneData->m_strReportText[nSlot][nRow]
                                      : m_pZoneData->GetZoneToOutsideText(nRow, nSlot);
            strValue = TurnZoneToOutsideSign(strValue, settings.m_chDirectionLetter[nSlot]);
            y += PrintTwoCellRow(pDC, nIndent, y, L, ZoneLabel(settings, nSlot, z), strValue);
        }

        y -= L;
        PrintText(pDC, kReportColumnWidth, x, y, LoadText(IDS_ZR_BLOWER_DOOR_FLOW));
        CString strUnit = m_strFlowUnitName[nSlot];
        // An empty per-slot unit name falls back to the report's flow unit label.
        if (strUnit.IsEmpty())
            strUnit = GetReportFlowUnitLabel();
        // Shows 0 without results. "%0.0f " rounds to whole units with a space before the unit, so
        // 1234.6 prints as "1235 ".
        const double dFlow = m_pResults != nullptr ? m_pResults->m_Results[nSlot][CTestResultsDialog::kFlowAtRef].m_dValue : 0.0;
        PrintText(pDC, kReportColumnWidth, kZpdValueX + nIndent, y, CString::FormatText(L"%0.0f ", dFlow) + strUnit);

        y -= L;
        PrintText(pDC, kReportColumnWidth, kZpdLeft + nIndent, y, LoadText(IDS_ZR_LARGEST_RING_USED));
        PrintText(pDC, kReportColumnWidth, kZpdValueX + nIndent, y, GetLargestRingText(nSlot));
    }
    pDC->SelectObject(pOldFont);
    return y;
}

void CSimbrel1View::PrintZonePressureChart(CDC* pDC)
{
    // s is the smaller of the device's pixel width and height. Equal extents in isotropic mode map
    // one logical unit to one pixel from the top-left. With s = 4800, the chart fills (864,
    // 1536)–(3408, 2784).
    const int s = std::min(m_PageCaps.Get(pDC, HORZRES), m_PageCaps.Get(pDC, VERTRES));
    const CRect rc(static_cast<int>(0.18 * s), static_cast<int>(0.32 * s), static_cast<int>(0.18 * s + 0.53 * s),
                   static_cast<int>(0.32 * s + 0.26 * s));
    const int nOldMode = pDC->SetMapMode(MM_ISOTROPIC);
    ::SetWindowExtEx(pDC->GetSafeHdc(), s, s, nullptr);
    ::SetViewportExtEx(pDC->GetSafeHdc(), s, s, nullptr);
    pDC->SetViewportOrg(0, 0);
    if (m_pZoneData != nullptr) {
        m_pZoneData->m_Chart.m_bLegend = 1;
        m_pZoneData->m_Chart.Draw(pDC, rc);
    }
    // The graph flag is cleared and the old mapping mode restored whether or not a chart was
    // drawn.
    m_bPrintingGraph = 0;
    pDC->SetMapMode(nOldMode);
}

// The unnamed font parameter is unused; pRegularFont sets the line height and prints the running
// head.
CPoint CSimbrel1View::ComposeZoneDataReportPage(CDC* pDC, CPrintInfo* pInfo, CFont*, CFont* pRegularFont, int x, int y)
{
    const CTestSettingsDialog& settings = *m_pSettings;
    const CTestGraph1& graph = *m_pTestGraph;
    // Both slots with tests: slot 1's entries first, the tables after slot
    // 0's zones. One slot with tests (whichever the current direction is):
    // that slot alone, as the page plan counts it.
    const int nWithData = graph.GetDirectionsWithData();
    const int bBoth = nWithData == 2 ? 1 : 0;
    // Both slots give d = 0. A count of 0 or 1 gives that slot; any other count gives the current
    // direction.
    const int d = bBoth ? 0 : nWithData == 0 || nWithData == 1 ? nWithData : (g_nCurrentDirection == 1 ? 1 : 0);
    const int nCounts[2] = {graph.UsedEntries(0), graph.UsedEntries(1)};
    const std::vector<CZoneReportEntry> entries = GetZoneReportEntries(bBoth, d, nCounts);
    // A count of -1 prints no data rows, whatever the entry list holds.
    const int n = nWithData == -1 ? 0 : static_cast<int>(entries.size());

    // These fonts die when the function returns, which is why the old font is selected back before
    // the end.
    CFont bold, regular;
    CreateReportFont(bold, kZoneFontHeight, FW_BOLD, false);
    CreateReportFont(regular, kZoneFontHeight, FW_NORMAL, false);
    CFont* pOldFont = pDC->SelectObject(pRegularFont);
    const int L = GetLineHeight(pDC);

    CRect rcHead(x, y, x + kReportColumnWidth, y - 15 * L);
    pDC->DrawText(FitRunningHead(pDC, m_strRunningHead), &rcHead, DT_CENTER | DT_NOPREFIX);
    y -= 2 * L;

    auto ZonesOf = [&](int nSlot) {
        std::vector<int> zones;
        for (int z = CTestSettingsDialog::kFirstZone; z <= CTestSettingsDialog::kLastZone; ++z)
            if (settings.m_nZoneActive[nSlot][z])
                zones.push_back(z);
        return zones;
    };
    // The heading takes up to six zones of slot d; further active zones are left out. Slot d is
    // used even when the rows come from both slots.
    auto DataTableHeading = [&]() {
        CString texts[kZoneColumns];
        texts[0] = LoadText(IDS_ZR_NOMINAL_BUILDING_PRESSURE);
        int k = 1;
        for (int z : ZonesOf(d))
            if (k < kZoneColumns)
                texts[k++] = L"\r\n" + ZoneLabel(settings, d, z) + L"\r\n" + LoadText(IDS_ZR_ZONE_PRESSURE_PA);
        y -= L;
        pDC->SelectObject(&bold);
        y += PrintZoneTableRow(pDC, y, L, texts);
        PrintRule(pDC, L, kReportOriginX, y);
        y -= L;
    };
    // Rows stop at n. Each row shows the entry's average building pressure, then each active
    // zone's pressure for that entry's slot, to two decimals: 49.876 prints as "49.88".
    auto DataRows = [&](int nFirst, int nRows) {
        pDC->SelectObject(&regular);
        for (int k = nFirst; k < nFirst + nRows && k < n; ++k) {
            const CZoneReportEntry& e = entries[static_cast<size_t>(k)];
            CString texts[kZoneColumns];
            texts[0] = CString::FormatText(L"%3.2f", graph.m_Pavg[e.nSlot][e.nEntry]);
            int c = 1;
            for (int z : ZonesOf(e.nSlot))
                if (c < kZoneColumns)
                    texts[c++] = CString::FormatText(
                        L"%3.2f", graph.m_ZonePavg[e.nSlot][z - CTestSettingsDialog::kFirstZone][e.nEntry]);
            y += PrintZoneTableRow(pDC, y, L, texts);
        }
    };

    // Without print information the page counts as page 1.
    const int nPage = pInfo != nullptr ? static_cast<int>(pInfo->m_nCurPage) : 1;
    const CZoneReportPage page = GetZoneReportPage(nPage, n, CountZoneReportRows(d));
    if (nPage <= 1) {
        // Page 1 points the zone data at the test graph and updates it before its texts are read.
        if (m_pZoneData != nullptr) {
            m_pZoneData->m_pTestGraph = m_pTestGraph;
            m_pZoneData->UpdateZoneData(0);
        }
        // The zone table starts at a fixed height below the chart, not below the running head.
        y = kZoneTableTop;
        PrintZonePressureChart(pDC);

        pDC->SelectObject(&bold);
        const CString strPa = LoadText(IDS_UNIT_PA);
        // Leading line breaks push the shorter headings down the two-step cells.
        const CString heading[kZoneColumns] = {
            L"\r\n\r\n" + LoadText(IDS_ZR_ZONE_NAME),
            L"\r\n\r\n\r\n" + LoadText(IDS_ZR_REFERENCE),
            LoadText(IDS_ZR_BUILDING_TO_ZONE),
            LoadText(IDS_ZR_ZONE_TO_OUTSIDE),
            LoadText(IDS_ZR_ZONE_PRESSURE_ERROR) + L"\r\n(" + strPa + L")",
            L"\r\n\r\n" + LoadText(IDS_ZR_PRESSURE_RATIO),
            L"\r\n" + LoadText(IDS_ZR_PRESSURE_RATIO_ERROR),
        };
        y += PrintZoneTableRow(pDC, y, L, heading);
        PrintRule(pDC, L, kReportOriginX, y);
        y -= L;
        pDC->SelectObject(&regular);
        for (int z : ZonesOf(d)) {
            const int r = z - CTestSettingsDialog::kFirstZone;
            // Only the label is set here. The other six cells stay empty unless zone data exists.
            CString row[kZoneColumns] = {ZoneLabel(settings, d, z)};
            if (m_pZoneData != nullptr) {
                row[1] = m_pZoneData->GetReferenceText(r, d);
                row[2] = m_pZoneData->GetBuildingToZoneText(r, d);
                row[3] = m_pZoneData->GetZoneToOutsideText(r, d);
                row[4] = m_pZoneData->GetPressureErrorText(r, d);
                row[5] = m_pZoneData->GetZoneRatioText(r, d);
                row[6] = m_pZoneData->GetRatioErrorText(r, d);
            }
            y += PrintZoneTableRow(pDC, y, L, row);
        }
        DataTableHeading();
        DataRows(0, page.nRows);
    } else {
        // Later pages print the data table, the ZPD input table, or both, as the page plan
        // decides.
        if (page.bDataTable) {
            DataTableHeading();
            DataRows(page.nFirstRow, page.nRows);
        }
        if (page.bZpdTable)
            y = PrintZpdInputTable(pDC, y, L, &bold, &regular);
    }
    pDC->SelectObject(pOldFont);
    return CPoint(x, y);
}
