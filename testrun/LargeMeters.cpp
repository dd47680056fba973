// The test screen's large meters, the captions beside the zone readouts,
// the flow and fan labels and the ring and direction lists.
#include "testrun/LargeDigitalMeter.h"

#include <algorithm>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

bool IsRunMethod(wchar_t chMethod)
{
    return chMethod == L'A' || chMethod == L'S';
}

}  // namespace

// One meter.

CRect CLargeDigitalMeter::GetLabelRect(const CRect& rc, int bLeft)
{
    // Places a caption box beside the meter box. The caption box is 1.5 times the meter's width,
    // and its near edge sits h/8 + 2 pixels from the meter. For a 200 x 80 box, nShift is 200 + 10
    // + 2 = 212. A left label then spans from left − 312 to left − 12, and a right label spans
    // from right + 12 to right + 312.
    const int w = rc.Width();
    const int h = rc.Height();
    const int nShift = w + h / 8 + 2;
    if (bLeft)
        return CRect(rc.left - nShift - w / 2, rc.top, rc.right - nShift, rc.bottom);
    return CRect(rc.left + nShift, rc.top, rc.right + nShift + w / 2, rc.bottom);
}

CRect CLargeDigitalMeter::GetValueTextRect(const CRect& rc)
{
    // The text box grows h/8 upward and h/16 downward so the oversized font in DrawValue still
    // fits, and it keeps an h/8 margin at the right. For h = 80 that is 10 up, 5 down and 10 in
    // from the right.
    const int h = rc.Height();
    return CRect(rc.left, rc.top - h / 8, rc.right - h / 8, rc.bottom + h / 16);
}

void CLargeDigitalMeter::DrawFrame(CDC* pDC, const CRect& rc)
{
    if (pDC == nullptr)
        return;
    // The box is first filled white with no pen. Two six-point polygons then add a 2-pixel bevel
    // around it: dark along the top and left, light along the bottom and right, so the box looks
    // sunken.
    CGdiObject* pOldPen = pDC->SelectStockObject(NULL_PEN);
    CGdiObject* pOldBrush = pDC->SelectStockObject(WHITE_BRUSH);
    pDC->Rectangle(rc);
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    const POINT shadow[6] = {{l - 2, b + 2}, {l - 2, t - 2}, {r + 2, t - 2}, {r, t}, {l, t}, {l, b}};
    const POINT light[6] = {{r, t}, {r, b}, {l, b}, {l - 2, b + 2}, {r + 2, b + 2}, {r + 2, t - 2}};
    {
        // WHITE_BRUSH is selected again before each scoped CBrush is destroyed, so no brush is
        // deleted while it is still selected into the DC.
        CBrush dark(::GetSysColor(COLOR_3DDKSHADOW));
        pDC->SelectObject(&dark);
        pDC->Polygon(shadow, 6);
        pDC->SelectStockObject(WHITE_BRUSH);
    }
    {
        CBrush highlight(::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->SelectObject(&highlight);
        pDC->Polygon(light, 6);
        pDC->SelectStockObject(WHITE_BRUSH);
    }
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

void CLargeDigitalMeter::DrawLabel(CDC* pDC, const CRect& rc, const CString& strText, int bLeft, double dFraction)
{
    if (pDC == nullptr)
        return;
    CRect rcLabel = GetLabelRect(rc, bLeft);
    // This is the character height, as a share of the box height. DrawLargeMeters passes 0.4, so
    // an 80-pixel box gets 32-pixel letters. The negative value given to CreateFont asks GDI for
    // character height rather than cell height.
    int nHeight = static_cast<int>(rc.Height() * dFraction);
    auto makeFont = [](CFont& font, int nCharHeight) {
        font.CreateFont(-nCharHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Arial");
    };
    CFont font;
    makeFont(font, nHeight);
    CFont* pOld = pDC->SelectObject(&font);
    // A label on the left may not run past the window's left edge (a long
    // label beside a box near it would lose its first letters): it gets a
    // smaller font just as wide as the room left of the box.
    const int nRoom = rcLabel.right - rc.Height() / 8;
    // nRoom is rc.left − h/4 − 2, the distance from client x = 0 to the label's right edge minus a
    // margin.
    const int nWidth = pDC->GetTextExtent(strText).cx;
    if (bLeft && nWidth > nRoom && nRoom > 0 && nHeight > 1) {
        // The font shrinks in proportion to the overflow. With nHeight 32, nWidth 400 and nRoom
        // 300, the new height is 24. The product is computed in 64 bits, and the result is never
        // below 1. The old font is deselected before it is deleted and rebuilt.
        nHeight = std::max(1, static_cast<int>(static_cast<long long>(nHeight) * nRoom / nWidth));
        pDC->SelectObject(pOld);
        font.DeleteObject();
        makeFont(font, nHeight);
        pOld = pDC->SelectObject(&font);
    }
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    // Left labels are right-aligned so they end next to the box. DT_NOCLIP lets a label still
    // wider than rcLabel draw past it.
    pDC->DrawText(strText, rcLabel, (bLeft ? DT_RIGHT : DT_LEFT) | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOld);
}

void CLargeDigitalMeter::DrawValue(CDC* pDC, const CRect& rc, const CString& strText)
{
    if (pDC == nullptr)
        return;
    {
        // The white fill erases the previous value. This lets UpdateLargeMeterValues repaint a
        // value on its own, without redrawing the frame.
        CGdiObject* pOldPen = pDC->SelectStockObject(NULL_PEN);
        CGdiObject* pOldBrush = pDC->SelectStockObject(WHITE_BRUSH);
        pDC->Rectangle(rc);
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    }
    const int h = rc.Height();
    CFont font;
    // The font is h + h/8 tall, taller than the box itself. GetValueTextRect makes room for it.
    font.CreateFont(-(h + h / 8), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Arial");
    CFont* pOld = pDC->SelectObject(&font);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText = GetValueTextRect(rc);
    pDC->DrawText(strText, rcText, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOld);
}

// The three meters of the test screen.

CTestGraph1::CLargeMeterLayout CTestGraph1::ComputeLargeMeterLayout(const CRect& rcPlot)
{
    CLargeMeterLayout layout;
    const int h = rcPlot.Height();
    // With plot height h, each meter is h/6 tall and 3.3 units wide. The stack sits h/12 in from
    // the top and right edges, and each meter starts 1.25 units below the previous one. For h =
    // 600, the meters are 330 x 100 at top + 50, + 175 and + 300.
    const int nUnit = h / 6;
    const int nWidth = static_cast<int>(nUnit * 5 * 0.66);
    CRect rc(rcPlot.right - h / 12 - nWidth, rcPlot.top + h / 12, rcPlot.right - h / 12, rcPlot.top + h / 12 + nUnit);
    for (CRect& rcMeter : layout.rcMeter) {
        rcMeter = rc;
        rc.OffsetRect(0, nUnit + nUnit / 4);
    }
    return layout;
}

CString CTestGraph1::GetFlowLabel() const
{
    // The flow unit is clamped to 0..2 and added to IDS_UNIT_CFM to pick one of three consecutive
    // string ids. Without a view, index 0 is used.
    const int nUnit = m_pView != nullptr ? std::clamp(m_pView->m_nFlowUnit, 0, 2) : 0;
    return LoadText(IDS_FLOW) + L" (" + LoadText(IDS_UNIT_CFM + nUnit) + L")";
}

CString CTestGraph1::GetLargeMeterLabel(int k) const
{
    if (k == 0) {
        // The graph's own settings take precedence. The view's settings are used only when the
        // graph has none.
        const CTestSettingsDialog* pSettings =
            m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
        // Under an EN or ISO standard the first meter reads "n50 (per-hour unit)"; otherwise it
        // uses the ACH50 string.
        if (pSettings != nullptr && pSettings->IsEnOrIsoStandard()) {
            CString str;
            str.Format(L"n50 (%s)", LoadText(IDS_UNIT_PER_HOUR).GetString());
            return str;
        }
        return LoadText(IDS_ACH50);
    }
    if (k == 1)
        return GetFlowLabel();
    return LoadText(IDS_BUILDING_PRESSURE_PA);
}

CString CTestGraph1::GetLargeMeterValue(int k) const
{
    // Index 0 is the results, 1 is the flow, and any other index is the building pressure.
    return k == 0 ? m_strResults : (k == 1 ? m_strFlow : m_strBuildingPressure);
}

void CTestGraph1::DrawLargeMeters(CDC* pDC)
{
    DrawLargeMeters(pDC, m_rcPlot);
}

void CTestGraph1::DrawLargeMeters(CDC* pDC, const CRect& rcPlot)
{
    // Nothing is drawn when printing or when the plot is empty. In that case m_rcLargeMeter keeps
    // its previous rectangles.
    if (pDC == nullptr || pDC->IsPrinting() || rcPlot.IsRectEmpty())
        return;
    const CLargeMeterLayout layout = ComputeLargeMeterLayout(rcPlot);
    CLargeDigitalMeter meter;
    for (int k = 0; k < 3; ++k) {
        // The rectangles are stored so that UpdateLargeMeterValues can later repaint just the
        // values in the same places.
        m_rcLargeMeter[k] = layout.rcMeter[k];
        meter.DrawFrame(pDC, m_rcLargeMeter[k]);
        meter.DrawLabel(pDC, m_rcLargeMeter[k], GetLargeMeterLabel(k), 1, 0.4);
        meter.DrawValue(pDC, m_rcLargeMeter[k], GetLargeMeterValue(k));
    }
}

void CTestGraph1::UpdateLargeMeterValues(CDC* pDC)
{
    // Values are refreshed only during the 'A' and 'S' methods, and only for meters that have been
    // laid out, meaning their rectangle is not empty.
    if (pDC == nullptr || !m_bLargeMeters || !IsRunMethod(GetCurrentMethod()))
        return;
    CLargeDigitalMeter meter;
    for (int k = 0; k < 3; ++k) {
        if (!m_rcLargeMeter[k].IsRectEmpty())
            meter.DrawValue(pDC, m_rcLargeMeter[k], GetLargeMeterValue(k));
    }
}

void CTestGraph1::DrawZoneLabels(CDC* pDC)
{
    if (pDC == nullptr || !m_bShown || GetSafeHwnd() == nullptr)
        return;
    // The first readout's height h sets the caption font to 7h/8, and the caption is placed 6h/5
    // above that readout. Without that control, a 12-pixel font is used, no caption is drawn, and
    // h stays 0 for the zone names.
    CWnd* pFirst = GetDlgItem(IDC_TG_ZONE_READOUT_FIRST);
    CRect rcFirst(0, 0, 0, 0);
    int h = 0;
    if (pFirst != nullptr) {
        pFirst->GetWindowRect(&rcFirst);
        ScreenToClient(&rcFirst);
        h = rcFirst.Height();
    }
    CFont font;
    font.CreateFont(pFirst != nullptr ? -((7 * h) / 8) : -12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Arial");
    CFont* pOld = pDC->SelectObject(&font);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    if (pFirst != nullptr) {
        const UINT nOldAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
        pDC->TextOut(rcFirst.left, rcFirst.top - (6 * h) / 5, LoadText(IDS_ZONAL_PRESSURES_PA));
        pDC->SetTextAlign(nOldAlign);
    }
    // Each zone's name under its readout, in the readout's own room (the
    // readouts stand in a row, the channel captions on the line below).
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    // Direction 0 selects row 0 of the zone names; any other direction selects row 1.
    const int d = g_nCurrentDirection == 0 ? 0 : 1;
    // The loop ends at the first inactive channel rather than skipping it, so only a leading run
    // of active channels from 3 to 8 gets names. Channel 3 maps to label slot 0.
    for (int nChannel = 3; nChannel <= 8 && IsZoneActive(nChannel) && pSettings != nullptr; ++nChannel) {
        CWnd* pReadout = GetDlgItem(GetZoneReadoutId(nChannel));
        // A zone's readout is shown once a channel reads it.
        if (pReadout == nullptr || (::GetWindowLongW(pReadout->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) == 0)
            continue;
        DrawFittedLabel(pDC, pSettings->m_strZoneName[d][nChannel], (7 * h) / 8,
                        GetZoneLabelRoom(nChannel - 3, 0));
    }
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOld);
}

void CTestGraph1::UpdateFlowUnitLabel()
{
    // The caption string is refreshed even while the window is hidden. The control itself is
    // updated only when the window is shown.
    m_strFlowCaption = GetFlowLabel();
    if (m_bShown && GetSafeHwnd() != nullptr) {
        SetItemText(m_strFlowCaption, IDC_TG_FLOW_CAPTION);
        ShowControl(IDC_TG_FLOW_CAPTION, SW_SHOW);
    }
}

wchar_t CTestGraph1::GetFanCode() const
{
    const CEquipmentInfoDialogIntl* pEquipment =
        m_pEquipment != nullptr ? m_pEquipment : (m_pView != nullptr ? m_pView->m_pEquipment : nullptr);
    return pEquipment != nullptr ? pEquipment->m_chFanCode : L'\0';
}

UINT CTestGraph1::GetFanTypeStringId(wchar_t chFanCode)
{
    switch (chFanCode) {
    case L'3':
        return IDS_FAN_BLOWER_DOOR_R_110;
    case L'5':
        return IDS_FAN_BLOWER_DOOR_R_230;
    case L'4':
        return IDS_FAN_BLOWER_DOOR_S_230;
    case L'A':
        return IDS_FAN_AIRVANE_A;
    case L'B':
        return IDS_FAN_AIRVANE_B;
    default:
        return 0;
    }
}

void CTestGraph1::UpdateFanLabels()
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    // A fan code without a string id (returned as 0) leaves the previous fan type text in place.
    if (const UINT nID = GetFanTypeStringId(GetFanCode()); nID != 0)
        m_strFanType = LoadText(nID);
    const int d = g_nCurrentDirection == 0 ? 0 : 1;
    // The ring selection follows the current direction's stored ring index. The combo index equals
    // that value, and 0 is "Open".
    m_nRingIndex = m_CurrentRing[d];
    SendDlgItemMessage(IDC_TG_RING_LIST, CB_SETCURSEL, static_cast<WPARAM>(m_nRingIndex));
    SetItemText(m_strFanType, IDC_TG_FAN_TYPE);
    ShowControl(IDC_TG_FAN_TYPE, SW_SHOW);
    // A manual test has no ring list: its rings come with each data point.
    const wchar_t chMethod = GetCurrentMethod();
    ShowControl(IDC_TG_RING_LIST, chMethod == L'A' || chMethod == L'S' ? SW_SHOW : SW_HIDE);
}

std::vector<CString> CTestGraph1::GetRingListItems(wchar_t chFanCode)
{
    // "Open" always comes first. Fan codes 3, 5 and 4 add Ring A to Ring E, code 'B' adds Ring 1
    // to 4, and any other code, including none, adds Ring 1 to 3. For example, code '5' gives six
    // items.
    std::vector<CString> items{LoadText(IDS_OPEN)};
    const CString strRing = LoadText(IDS_RING);
    const bool bBlowerDoor = chFanCode == L'3' || chFanCode == L'5' || chFanCode == L'4';
    const wchar_t* pszNames = bBlowerDoor ? L"ABCDE" : (chFanCode == L'B' ? L"1234" : L"123");
    for (const wchar_t* p = pszNames; *p != 0; ++p) {
        CString strItem = strRing + L" ";
        strItem += *p;
        items.push_back(strItem);
    }
    return items;
}

void CTestGraph1::FillRingCombo()
{
    if (GetSafeHwnd() == nullptr || GetDlgItem(IDC_TG_RING_LIST) == nullptr)
        return;
    // The list is cleared first so repeated calls do not duplicate entries. The selection is then
    // reset to "Open".
    SendDlgItemMessage(IDC_TG_RING_LIST, CB_RESETCONTENT);
    for (const CString& strItem : GetRingListItems(GetFanCode()))
        SendDlgItemMessage(IDC_TG_RING_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strItem.GetString()));
    SendDlgItemMessage(IDC_TG_RING_LIST, CB_SETCURSEL, 0);
}

void CTestGraph1::FillDirectionCombo()
{
    if (GetSafeHwnd() == nullptr || GetDlgItem(IDC_TG_DIRECTION_LIST) == nullptr)
        return;
    SendDlgItemMessage(IDC_TG_DIRECTION_LIST, CB_RESETCONTENT);
    for (UINT nID : {UINT(IDS_PRESSURIZATION), UINT(IDS_DEPRESSURIZATION)}) {
        const CString strItem = LoadText(nID);
        SendDlgItemMessage(IDC_TG_DIRECTION_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strItem.GetString()));
    }
    // The selection index follows the insertion order: 0 is pressurization and 1 is
    // depressurization.
    SendDlgItemMessage(IDC_TG_DIRECTION_LIST, CB_SETCURSEL, static_cast<WPARAM>(g_nCurrentDirection == 0 ? 0 : 1));
}

void CTestGraph1::SetDropDownHeight(int nID)
{
    if (GetSafeHwnd() == nullptr)
        return;
    CWnd* pList = GetDlgItem(nID);
    if (pList == nullptr)
        return;
    CRect rc;
    pList->GetWindowRect(&rc);
    ScreenToClient(&rc);
    const int h = rc.Height();
    ::MoveWindow(pList->GetSafeHwnd(), rc.left, rc.top, rc.Width(), h + 20 * h, TRUE);
}
