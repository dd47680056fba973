// The connected-device section from real links: a serial gauge and a box
// identified through their simulators, and network gauges connected by
// auto-selection to the network gauge model, snapshotted at the end of a
// test, written, and read back by another store.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "comm/QarCommunications.h"
#include "testrun/TestGraph1.h"
#include "tests/support/CommTestSupport.h"
#include "tests/support/MessageTestSupport.h"
#include "tools/NetworkGaugeModel.h"

namespace {

// Each test gets its own CTestView; SetUp points m_pScreen at that view's graph and turns
// auto-selection off, and TearDown closes the device ports, zeroes the port numbers and puts back
// the shared direction global.
class DeviceSnapshot : public testing::Test {
protected:
    void SetUp() override
    {
        // g_nCurrentDirection is program-wide, so its value is kept here and restored in TearDown
        // instead of leaking 0 into later tests.
        m_nSavedDirection = g_nCurrentDirection;
        g_nCurrentDirection = 0;
        m_pScreen = m_view->m_pTestGraph;
        m_view->m_bAutoSelect = 0;
        CTestSettingsDialog& settings = *m_view->m_pSettings;
        // Both method letters are set to 'A' for the writing view, while the reading view at the
        // end of ExpectSnapshotComesBack sets only the first.
        settings.m_chMethodLetter[0] = L'A';
        settings.m_chMethodLetter[1] = L'A';
    }
    void TearDown() override
    {
        m_view->CloseAllDevicePorts();
        for (int& nPort : m_view->m_nComPort)
            nPort = 0;
        g_nCurrentDirection = m_nSavedDirection;
    }
    // Zone z is switched on exactly when z < nZones. SetZones(3) turns on kFirstZone to
    // kFirstZone+2 and clears the rest, and SetZones(0) also turns zonal testing off.
    void SetZones(int nZones)
    {
        CTestSettingsDialog& settings = *m_view->m_pSettings;
        settings.m_bZonalActive = nZones > 0 ? 1 : 0;
        // The record keeps each zone at its channel number, P3 at 3.
        for (int z = 0; z < CTestGraph1::kZoneChannels; ++z)
            settings.m_nZoneActive[0][CTestSettingsDialog::kFirstZone + z] = z < nZones ? 1 : 0;
    }
    // The link pointer is dereferenced as it stands, so callers pass only indices that
    // AllocateChannels connected, below m_DevicesInUse.
    CQarCommunications& Link(int i) const { return *m_view->m_pLink[i]; }

    // Everything a link shows of itself must be what the snapshot holds, and
    // the written section must give it back to a store reading the file.
    void ExpectSnapshotComesBack(int nDevices)
    {
        // Capturing copies each connected link's texts into m_DeviceInfo. The count must match
        // before the section is built from those copies.
        m_pScreen->CaptureDeviceInfo();
        ASSERT_EQ(nDevices, m_pScreen->m_DevicesCaptured);
        const CString strSection = m_pScreen->WriteDeviceInfo();
        for (int r = 0; r < nDevices; ++r) {
            SCOPED_TRACE(r);
            const CQarCommunications& link = Link(r);
            const CString* pText = m_pScreen->m_DeviceInfo[r].m_strText;
            // The link's combined text is model, " - ", serial, so model "RQ40" and serial "4321"
            // give "RQ40 - 4321".
            EXPECT_EQ(link.m_strModelSerial,
                      pText[CDeviceInfoStrings::kModel] + L" - " + pText[CDeviceInfoStrings::kSerialNumber]);
            EXPECT_EQ(link.m_strSupply, pText[CDeviceInfoStrings::kSupply]);
            EXPECT_EQ(link.m_strCalDateNumeric, pText[CDeviceInfoStrings::kCalDateNumeric]);
            // Each written line is "key value\n", with the key made per device row r, so Find
            // locates a whole line rather than a prefix of a longer value.
            const CString strModelKey = CTestGraph1::MakeAuxKey(r, L"Micromanometer_Model:");
            EXPECT_GE(strSection.Find(strModelKey + L" " + pText[CDeviceInfoStrings::kModel] + L"\n"), 0)
                << strSection.ToAnsi();
            if (link.m_bGauge) {
                // A gauge carries 12 calibration constants, each written under its own key for
                // constant c on row r.
                for (int c = 0; c < 12; ++c) {
                    EXPECT_EQ(link.m_strConstants[c], pText[CDeviceInfoStrings::kFirstConstant + c]) << c;
                    EXPECT_GE(strSection.Find(CTestGraph1::MakeGaugeCalibrationKey(c, r) + L" " +
                                              link.m_strConstants[c] + L"\n"),
                              0)
                        << c;
                }
            } else {
                // A box is checked per channel j against the odd gain entry 2*j+1 only, under a
                // channel key built with 0 and 1 for that channel and row.
                for (int j = 0; j < link.m_nChannelCount; ++j)
                    EXPECT_GE(strSection.Find(CTestGraph1::MakeChannelCalibrationKey(0, 1, j, r) + L" " +
                                              link.m_strChannelGain[2 * j + 1] + L"\n"),
                              0)
                        << j;
            }
        }

        // Another copy of the program opens the file: the reader's store has
        // the same texts, with the local date in its own date form.
        CTestView reader{L"snapshot-reader"};
        // The reader is a separate view whose file text is just the written section, and
        // ReadDeviceInfo(0) must report the same device count.
        reader->m_pSettings->m_chMethodLetter[0] = L'A';
        reader->m_strFileText = strSection;
        ASSERT_EQ(nDevices, reader->m_pTestGraph->ReadDeviceInfo(0));
        for (int r = 0; r < nDevices; ++r) {
            SCOPED_TRACE(r);
            const CString* pWritten = m_pScreen->m_DeviceInfo[r].m_strText;
            const CString* pRead = reader->m_pTestGraph->m_DeviceInfo[r].m_strText;
            for (int k = 0; k < CDeviceInfoStrings::kCount; ++k) {
                // The short calibration date is formed by the reader in its local date form, so it
                // is compared separately below from the numeric date.
                if (k == CDeviceInfoStrings::kCalDateShort)
                    continue;
                EXPECT_EQ(pWritten[k], pRead[k]) << k;
            }
            EXPECT_EQ(CSimbrel1View::FormatDateKeyLocal(pWritten[CDeviceInfoStrings::kCalDateNumeric]),
                      pRead[CDeviceInfoStrings::kCalDateShort]);
        }
    }

    // m_view is declared before m_pScreen, so the view exists when SetUp takes the graph pointer
    // from it.
    CTestView m_view{L"device-snapshot"};
    CTestGraph1* m_pScreen = nullptr;
    int m_nSavedDirection = 0;
};

}  // namespace

TEST_F(DeviceSnapshot, SerialGaugeAndBoxAsTheirSimulatorsIdentifiedThem)
{
    // The simulators listen on the gauge ports while the view is given the link ports through
    // which it reaches them. The gauge is first, so link 0 must be the gauge and link 1 the box.
    ASSERT_TRUE(SerialPortsReady());
    CGaugeSimulator gauge, box;
    // "cal 7 5 18" is expected back as "20180705": month 7, day 5, year 18 read as 2018.
    ASSERT_TRUE(gauge.Start(kGaugePort, {"model RQ40", "channels 2", "serial 4321", "firmware 17", "battery 91",
                                         "cal 7 5 18", "constant 0 1.25", "constant 4 -0.5", "constant 11 3e-4"}));
    ASSERT_TRUE(box.Start(kSecondGaugePort, {"box 8"}));
    m_view->m_nComPort[0] = kLinkPort;
    m_view->m_nComPort[1] = kSecondLinkPort;
    SetZones(3);
    // AllocateChannels returns 1 on success. Both devices are in use even though only three zones
    // are active.
    ASSERT_EQ(1, m_pScreen->AllocateChannels());
    ASSERT_EQ(2, m_pScreen->m_DevicesInUse);
    ASSERT_EQ(1, Link(0).m_bGauge);
    ASSERT_EQ(0, Link(1).m_bGauge);
    EXPECT_EQ(CString(L"RQ40 - 4321"), Link(0).m_strModelSerial);
    EXPECT_EQ(CString(L"20180705"), Link(0).m_strCalDateNumeric);

    ExpectSnapshotComesBack(2);
    EXPECT_EQ(CString(L"4321"), m_pScreen->m_DeviceInfo[0].m_strText[CDeviceInfoStrings::kSerialNumber]);
    // A constant set as 1.25 is written in fixed form with six decimals, "1.250000".
    EXPECT_EQ(CString(L"1.250000"), m_pScreen->m_DeviceInfo[0].m_strText[CDeviceInfoStrings::kFirstConstant]);
    EXPECT_EQ(CString(L"2"), m_pScreen->m_DeviceInfo[0].m_strText[CDeviceInfoStrings::kChannelCount]);
    EXPECT_EQ(CString(L"8"), m_pScreen->m_DeviceInfo[1].m_strText[CDeviceInfoStrings::kChannelCount]);
}

// Auto-selection takes a network gauge either from the descriptor known from
// an earlier run or from the scan. Either way the link is identified after
// the connection, and each snapshot is of the gauge connected now: the cases
// run one after another on the same link, as a technician changes gauges.
TEST_F(DeviceSnapshot, NetworkGaugesAsAutoSelectionConnectedThem)
{
    using Kind = CNetworkGaugeModel::Kind;
    // Each case names the model kind, whether it is found by scanning, the setup lines for the
    // model and the texts the snapshot must show. pszConstants holds the first constant (index 0)
    // and the last (index 11).
    struct Case {
        const char* pszName;
        Kind kind;
        bool bScan;
        std::vector<std::string> setup;
        const wchar_t* pszModelSerial;
        const wchar_t* pszCalDate;
        const wchar_t* pszSupply;
        const wchar_t* pszConstants[2];  // the first and the last
    };
    // The first constant comes back in fixed form and the last in exponent form, so -0.25 at index
    // 11 is expected as "-2.500000e-01".
    const Case cases[] = {
        {"RQ80 known from an earlier run", Kind::kRQ80, false,
         {"serial 5150", "cal 3 5 2019", "volts 5.91", "firmware 17", "constant 0 1.5", "constant 11 -0.25"},
         L"RQ80 - 5150", L"20190305", L"5.91 Volts", {L"1.500000", L"-2.500000e-01"}},
        {"RQ40 behind its adapter, found by the scan", Kind::kRQ40Adapter, true,
         {"serial 6262", "cal 7 5 18", "battery 212", "constant 0 2.5", "constant 11 0.125"},
         L"RQ40 - 6262", L"20180705", L"9.0 Volts", {L"2.500000", L"1.250000e-01"}},
        {"RQ80 found by the scan", Kind::kRQ80, true,
         {"serial 7373", "cal 11 28 2021", "volts 4.87", "constant 0 0.75", "constant 11 3"},
         L"RQ80 - 7373", L"20211128", L"4.87 Volts", {L"0.750000", L"3.000000e+00"}},
    };
    // The waits after opening a connection pass on a clock that steps.
    CSteppingClock clock(1000);
    // The scoped clock swaps in the stepping clock for this test only, so the connection waits
    // finish without real time passing.
    CScopedProgramClock scopedClock(clock);
    SetZones(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CNetworkGaugeModel model(c.kind);
        for (const std::string& line : c.setup)
            ASSERT_EQ("ok", model.Apply(line)) << line;
        ASSERT_TRUE(model.Start());
        m_view->m_bAutoSelect = 1;
        // Clearing the primary port and the network device record before every case keeps a case
        // from reconnecting through the previous case's descriptor.
        m_view->m_nPrimaryPort = -1;
        m_view->ResetNetDeviceRecord(m_view->m_NetDevice);
        if (c.bScan) {
            // In the scan cases the model announces itself repeatedly, and the view must find it
            // from those announcements.
            ASSERT_EQ("ok", model.Apply("announce every 100"));
        } else {
            CWifiDeviceInfo& known = m_view->m_NetDevice;
            known.m_strAddress = L"127.0.0.1";
            known.m_nPort = model.GetPort();
            known.m_nDeviceType = model.GetDeviceType();
            // The serial is read from the text after "- ": for "RQ80 - 5150", wcschr finds '-', +2
            // skips "- ", and _wtoi gives 5150.
            known.m_nSerialNumber = _wtoi(std::wcschr(c.pszModelSerial, L'-') + 2);
        }
        ASSERT_EQ(1, m_pScreen->AllocateChannels());
        ASSERT_EQ(1, m_pScreen->m_DevicesInUse);
        EXPECT_EQ(CString(c.pszModelSerial), Link(0).m_strModelSerial);

        ExpectSnapshotComesBack(1);
        const CString* pText = m_pScreen->m_DeviceInfo[0].m_strText;
        EXPECT_EQ(CString(c.pszCalDate), pText[CDeviceInfoStrings::kCalDateNumeric]);
        EXPECT_EQ(CString(c.pszSupply), pText[CDeviceInfoStrings::kSupply]);
        EXPECT_EQ(CString(L"2"), pText[CDeviceInfoStrings::kChannelCount]);
        EXPECT_EQ(CString(c.pszConstants[0]), pText[CDeviceInfoStrings::kFirstConstant]);
        EXPECT_EQ(CString(c.pszConstants[1]), pText[CDeviceInfoStrings::kFirstConstant + 11]);
        const CString strSection = m_pScreen->WriteDeviceInfo();
        int nConstantLines = 0;
        // The section is searched from one past each hit, so every "_Calibration:" occurrence is
        // counted once. Twelve means one line per gauge constant.
        for (int nAt = strSection.Find(L"_Calibration:"); nAt >= 0; nAt = strSection.Find(L"_Calibration:", nAt + 1))
            ++nConstantLines;
        EXPECT_EQ(12, nConstantLines) << strSection.ToAnsi();
        // Every case, RQ80 or RQ40 behind its adapter, must write two channels followed directly
        // by device type 2.
        EXPECT_GE(strSection.Find(L"Pr_Channels: 2\nDevice_Type: 2\n"), 0) << strSection.ToAnsi();

        // Link 0 is closed and the model stopped before the next case, because every case connects
        // through that same link.
        Link(0).CloseDevice();
        model.Stop();
    }
    m_view->m_bAutoSelect = 0;
}
