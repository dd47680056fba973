// Page 2 of the test report: the building table of the standard and the
// equipment table.
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "comm/DeviceInfoStrings.h"
#include "pages/BuildingInfoDialog.h"
#include "pages/EN13829DataEntryDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "pages/ISO9972DataEntryDialog.h"
#include "report/PrintFrame.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "textlayout/TextTable.h"

namespace {

// Builds a first-column label: the loaded text after the bold marker, then the unit in
// parentheses. With the unit "m³" it reads "\bold  <text> (m³)".
CString BoldWithUnit(UINT nID, const CString& strUnit)
{
    return CString::FormatText(L"\\bold  %s (%s)", LoadText(nID).GetString(), strUnit.GetString());
}

// The same label without a unit, for rows such as the year or the heating type.
CString Bold(UINT nID)
{
    return CString::FormatText(L"\\bold  %s", LoadText(nID).GetString());
}

// The table frame both tables of the page share: as wide as the page's rules.
void PrepareTable(CTextTable& table, int y, int nRows, int nColumns, CFont* pBoldFont, CFont* pRegularFont)
{
    // The y values fall down the page here: the area's bottom lies 1600 below y. Callers carry on
    // from the bottom that Draw returns.
    table.m_rcArea = CRect(kReportOriginX, y, kReportOriginX + kReportColumnWidth, y - 1600);
    table.m_nRows = nRows;
    table.m_nColumns = nColumns;
    table.m_pTitleFont = pBoldFont;
    table.m_pCellFont = pRegularFont;
    // The row and column counts are set before Allocate. The callers fill the column fractions,
    // row factors and texts only after it.
    table.Allocate();
    table.SetColumnAlignment(0, 0, 0);
}

}  // namespace

// Produces the label text, the symbol and the unit, then a second parenthesis naming the basis:
// national when bNational is nonzero, ISO otherwise. The symbol may carry the subscript markers
// the callers pass, as in "A\sub F\reg".
CString CSimbrel1View::FormatIsoDimensionLabel(UINT nID, const CString& strSymbol, const CString& strUnit,
                                               int bNational)
{
    const CString strLabel = LoadText(nID) + L", " + strSymbol + L" (" + strUnit + L")    (" +
                             LoadText(bNational ? IDS_TR_ACCORDING_TO_NATIONAL : IDS_TR_ACCORDING_TO_ISO) + L")";
    return CString::FormatText(L"\\bold  %s", strLabel.GetString());
}

// The unnamed int is ignored and L is the line height. The page runs from the running head and
// rule, through the building title and table, to the equipment section, and returns the point
// where that section ends.
CPoint CSimbrel1View::PrintBuildingAndEquipmentPage(CDC* pDC, CFont* pBoldFont, CFont* pRegularFont, int, int y,
                                                    int L)
{
    const CBuildingInfoDialog& b = *m_pBuildingInfo;
    PrintText(pDC, kReportColumnWidth, 720, y, FitRunningHead(pDC, m_strRunningHead));
    y -= L;
    PrintRule(pDC, L, 720, y);
    // The integer division rounds down: L = 240 gives L2 = 960 / 7 = 137. The title sits 3 L2
    // below the rule and the table 2 L2 below the title.
    const int L2 = 4 * L / 7;
    y -= 3 * L2;
    CFont* pOld = pDC->SelectObject(pBoldFont);
    PrintText(pDC, kReportColumnWidth, 4320, y, LoadText(IDS_BLDG_BUILDING_INFO));
    pDC->SelectObject(pOld);
    y -= 2 * L2;

    // Standards 0 and 2 get the short table, 1 and 3 the eleven-row one. Any other value draws no
    // table, so the equipment section starts 2 L2 below the title.
    const int nStandard = m_pSettings->m_nStandard;
    CTextTable table;
    int nBottom = y;
    if (nStandard == 0 || nStandard == 2) {
        // Volume, surface area, floor area and year make 4 rows. Standard 2 adds the height row,
        // giving 5.
        const int nRows = nStandard == 0 ? 4 : 5;
        PrepareTable(table, y, nRows, 2, pBoldFont, pRegularFont);
        table.m_dColumnFraction[0] = 0.65;
        table.m_dColumnFraction[1] = 0.35;
        int r = 0;
        // Each call fills row r and advances it, so the number of calls must match nRows.
        auto Row = [&](const CString& strLabel, const CString& strValue) {
            table.m_dRowFactor[r] = 1.2;
            table.m_pRowTexts[r][0] = strLabel;
            table.m_pRowTexts[r][1] = strValue;
            ++r;
        };
        Row(BoldWithUnit(IDS_BLDG_VOLUME, b.m_strVolumeUnit), b.m_strVolume);
        Row(BoldWithUnit(IDS_TR_SURFACE_AREA, b.m_strSurfaceAreaUnit), b.m_strSurfaceArea);
        Row(BoldWithUnit(IDS_TR_FLOOR_AREA, b.m_strFloorAreaUnit), b.m_strFloorArea);
        if (nStandard == 2)
            Row(BoldWithUnit(IDS_BLDG_HEIGHT, b.m_strLengthUnit), b.m_strHeight);
        Row(Bold(IDS_BLDG_YEAR), b.m_strYearOfConstruction);
        nBottom = table.Draw(pDC);
    } else if (nStandard == 1 || nStandard == 3) {
        const bool bIso = nStandard == 3;
        // Both forms supply the same fields. Copying them into locals lets one row list serve both
        // standards.
        CString strHeating, strCooling, strVentilation;
        int nVentilation = 0, nExposure = 0, nClass = 0;
        if (bIso) {
            const CISO9972DataEntryDialog& p = *m_pIso9972;
            strHeating = p.m_strHeatingType, strCooling = p.m_strAirConditioningType;
            strVentilation = p.m_strVentilationType, nVentilation = p.m_nVentilationSelection;
            nExposure = p.m_nWindExposure, nClass = p.m_nWindClass;
        } else {
            const CEN13829DataEntryDialog& p = *m_pEn13829;
            strHeating = p.m_strHeatingType, strCooling = p.m_strAirConditioningType;
            strVentilation = p.m_strVentilationType, nVentilation = p.m_nVentilationSelection;
            nExposure = p.m_nWindExposure, nClass = p.m_nWindClass;
        }
        // The rows are three dimension rows, height, uncertainty, year, heating, air conditioning,
        // ventilation, wind exposure and wind class, making exactly 11.
        PrepareTable(table, y, 11, 2, pBoldFont, pRegularFont);
        table.m_dColumnFraction[0] = 0.6;
        table.m_dColumnFraction[1] = 0.4;
        int r = 0;
        auto Row = [&](const CString& strLabel, const CString& strValue) {
            table.m_dRowFactor[r] = 1.1;
            table.m_pRowTexts[r][0] = strLabel;
            table.m_pRowTexts[r][1] = strValue;
            ++r;
        };
        // ISO labels carry a symbol and the basis of each figure. EN labels only add the unit.
        if (bIso) {
            Row(FormatIsoDimensionLabel(IDS_BLDG_INTERNAL_VOLUME, L"V", b.m_strVolumeUnit, b.m_bCountrySpecificVolume),
                b.m_strVolume);
            Row(FormatIsoDimensionLabel(IDS_BLDG_NET_FLOOR_AREA, L"A\\sub F\\reg", b.m_strFloorAreaUnit,
                                        b.m_bCountrySpecificFloorArea),
                b.m_strFloorArea);
            Row(FormatIsoDimensionLabel(IDS_ENVELOPE_AREA, L"A\\sub E\\reg", b.m_strSurfaceAreaUnit,
                                        b.m_bCountrySpecificSurfaceArea),
                b.m_strSurfaceArea);
        } else {
            Row(BoldWithUnit(IDS_BLDG_VOLUME, b.m_strVolumeUnit), b.m_strVolume);
            Row(BoldWithUnit(IDS_TR_FLOOR_AREA, b.m_strFloorAreaUnit), b.m_strFloorArea);
            Row(BoldWithUnit(IDS_TR_SURFACE_AREA, b.m_strSurfaceAreaUnit), b.m_strSurfaceArea);
        }
        Row(BoldWithUnit(IDS_BLDG_HEIGHT, b.m_strLengthUnit), b.m_strHeight);
        // "%%" prints a literal percent sign, so the label ends in "(%)".
        Row(CString::FormatText(L"\\bold  %s (%%)", LoadText(IDS_TR_UNCERTAINTY).GetString()), b.m_strUncertainty);
        Row(Bold(IDS_BLDG_YEAR), b.m_strYearOfConstruction);
        Row(Bold(IDS_TR_HEATING), strHeating);
        Row(Bold(IDS_TR_AIR_CONDITIONING), strCooling);
        // Shows the "none" text when the type is empty or the selection is 0, even if a type name
        // was typed.
        Row(Bold(IDS_TR_VENTILATION),
            strVentilation.IsEmpty() || nVentilation == 0 ? LoadText(IDS_NONE) : strVentilation);
        // The exposure texts are taken as consecutive ids from IDS_TR_EXPOSURE_PROTECTED, and the
        // wind classes likewise from IDS_TR_WIND_CALM. Class 3 loads IDS_TR_WIND_CALM + 3, and an
        // out-of-range value falls back to the first text.
        Row(Bold(IDS_TR_WIND_EXPOSURE),
            LoadText(nExposure >= 0 && nExposure <= 2 ? IDS_TR_EXPOSURE_PROTECTED + nExposure : IDS_TR_EXPOSURE_PROTECTED));
        Row(Bold(IDS_TR_WIND_CLASS), LoadText(nClass >= 0 && nClass <= 8 ? IDS_TR_WIND_CALM + nClass : IDS_TR_WIND_CALM));
        nBottom = table.Draw(pDC);
    }
    // The equipment section starts 2 L2 below the bottom the table reached, or below the title
    // when no table was drawn.
    y = nBottom - 2 * L2;
    return PrintEquipmentSection(pDC, 720, y, pRegularFont, pBoldFont);
}

// Returns x = 720 and the bottom of the equipment table.
CPoint CSimbrel1View::PrintEquipmentSection(CDC* pDC, int, int y, CFont* pRegularFont, CFont* pBoldFont)
{
    static const UINT kFanModels[] = {IDS_FAN_TYPE_R_110V, IDS_FAN_TYPE_R_230V, IDS_FAN_TYPE_S_230V, IDS_FAN_AIRVANE_A,
                                      IDS_FAN_AIRVANE_B};
    const CEquipmentInfoDialogIntl& eq = *m_pEquipment;
    const CTestGraph1& g = *m_pTestGraph;
    // Slot 1 is used only when the current direction is 1; every other value reads slot 0.
    const int d = g_nCurrentDirection == 1 ? 1 : 0;
    // A manual test lists the gauge of the equipment page; the store's
    // snapshots stay as they are, so a later save writes every device.
    const bool bManual = m_pSettings->m_chMethodLetter[d] == L'M';
    // The clamp keeps the captured-device rows within the first four entries of m_DeviceInfo. A
    // negative count gives no gauge rows.
    const int nSnapshots = std::clamp(g.m_DevicesCaptured, 0, 4);
    const int nGauges = bManual ? 1 : nSnapshots;

    CTextTable table;
    table.m_rcArea = CRect(kReportOriginX, y, kReportOriginX + kReportColumnWidth, y - 1600);
    // The table has a heading row, a fan row and one row per gauge: 3 snapshots give 5 rows.
    table.m_nRows = nGauges + 2;
    table.m_nColumns = 5;
    table.m_pTitleFont = pBoldFont;
    table.m_pCellFont = pRegularFont;
    table.m_strTitle = LoadText(IDS_TR_EQUIPMENT_INFORMATION);
    table.Allocate();
    table.SetColumnAlignment(0, 0, 0);
    const double kShares[5] = {0.2, 0.22, 0.18, 0.16, 0.24};
    for (int c = 0; c < 5; ++c)
        table.m_dColumnFraction[c] = kShares[c];
    // The row factors stop at kMaxRows even if m_nRows is larger.
    for (int r = 0; r < table.m_nRows && r < CTextTable::kMaxRows; ++r)
        table.m_dRowFactor[r] = r == 0 ? 1.3 : 1.1;
    const UINT kHeadings[5] = {IDS_TR_TYPE, IDS_TR_MANUFACTURER, IDS_TR_MODEL, IDS_TR_SERIAL_NUMBER,
                               IDS_FANCAL_DATE_LABEL};
    for (int c = 0; c < 5; ++c)
        table.SetCell(0, c, kHeadings[c], CString(), 1, 1, 0);

    // The dash appears only when the date is empty and the current fan has no custom calibration.
    // With a custom one, an empty date stays empty.
    CString strFanDate = m_pFanCalibration->m_strCalDateLocal;
    if (strFanDate.IsEmpty() && !m_pFanCalibration->AnyCustomForCurrentFan())
        strFanDate = L"-";
    // An index outside 0..4 falls back to the first of the five model texts, so kFanModels is
    // never read out of range.
    const int nFan = eq.m_nFanIndex >= 0 && eq.m_nFanIndex < 5 ? eq.m_nFanIndex : 0;
    table.SetCell(1, 0, IDS_TR_FAN, CString(), 1, 0, 2);
    // These are columns 1 to 4: manufacturer, model, serial number and calibration date, hence the
    // c - 1 index.
    const CString strFanCells[4] = {L"Quillmar", LoadText(kFanModels[nFan]), eq.m_strFanSerial, strFanDate};
    for (int c = 1; c < 5; ++c)
        table.SetCell(1, c, 0, strFanCells[c - 1], 0, 1, 0);
    for (int i = 0; i < nGauges; ++i) {
        const int r = 2 + i;
        table.SetCell(r, 0, IDS_TR_MICROMANOMETER, CString(), 1, 0, 2);
        CString strModel, strSerial, strDate;
        // A manual test takes the gauge fields of the equipment page. Otherwise each row reads
        // captured device i's model, serial number and short calibration date.
        if (bManual) {
            strModel = eq.m_strGaugeModel;
            strSerial = eq.m_strGaugeSerial;
            strDate = eq.m_strCalDateLocal;
        } else {
            const CDeviceInfoStrings& info = g.m_DeviceInfo[i];
            strModel = info.m_strText[CDeviceInfoStrings::kModel];
            strSerial = info.m_strText[CDeviceInfoStrings::kSerialNumber];
            strDate = info.m_strText[CDeviceInfoStrings::kCalDateShort];
        }
        const CString strCells[4] = {L"Quillmar", strModel, strSerial, strDate};
        for (int c = 1; c < 5; ++c)
            table.SetCell(r, c, 0, strCells[c - 1], 0, 1, 0);
    }
    return CPoint(720, table.Draw(pDC));
}
