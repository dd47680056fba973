// The simulated building and fan behind each kind of instrument, read and
// driven through the program's own links and job threads: the serial gauge
// (gaugesim with an auxiliary gauge for two zones), the data-acquisition box
// and both network gauges (in-process models). The fan speeds the program
// sends give the same building on every instrument at the same share of its
// full speed; the fan pressure carries the same flow as the building; the
// zones read their share; the fan log holds what was commanded; the plant's
// faults reach the program as the flags it tests. The simulated fan is the
// program's default fan with its factory calibration, and its default
// building needs no ring at any standard's targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "calc/FanCalibrationDialog.h"
#include "comm/GaugeJobs.h"
#include "comm/QarCommThreads.h"
#include "comm/QarCommunications.h"
#include "comm/WifiDiscovery.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "testrun/TestGraph1.h"
#include "tests/support/CommTestSupport.h"
#include "tools/BoxModel.h"
#include "tools/NetworkGaugeModel.h"
#include "tools/PlantModel.h"

namespace {

enum class Kind { kSerialGauge, kBox, kRQ80, kRQ40Adapter };

// The building, fan ring and noise of every case.
constexpr double kBuildingC = 100.0;
constexpr double kBuildingN = 0.65;
constexpr double kBaseline = 1.5;
constexpr double kRingC = 500.0;
constexpr double kRingN = 0.5;
constexpr double kFlowPerCount = 0.1;
const std::string kPlant = "plant on cb 100 nb 0.65 baseline 1.5 noise 0.05 seed 3 flow 0.1 lag 1 ring 500 0.5";
// Full speed on any instrument: the gauges' 16127 less their "off" of 40.
constexpr double kFullFlow = kFlowPerCount * (16127 - 40);

std::vector<int> Numbers(const std::string& answer)
{
    std::istringstream in(answer);
    std::string word;
    in >> word;
    std::vector<int> numbers;
    for (int n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

// One instrument with the plant behind it and the program's links to it, in
// the order in which the program reads them: link 0 the primary (building,
// fan, then a box's zones), link 1 a serial gauge's auxiliary gauge (zones).
class CPlantRig {
public:
    ~CPlantRig() { Stop(); }

    testing::AssertionResult Start(Kind kind, const std::vector<std::string>& setup)
    {
        m_kind = kind;
        switch (kind) {
        case Kind::kSerialGauge: {
            std::vector<std::string> lines = setup;
            lines.push_back("aux " + std::to_string(kSecondGaugePort) + " start");
            testing::AssertionResult started = m_gauge.Start(kGaugePort, lines);
            if (!started)
                return started;
            testing::AssertionResult primary = ConnectSerial(0, kLinkPort);
            return primary ? ConnectSerial(1, kSecondLinkPort) : primary;
        }
        case Kind::kBox: {
            for (const std::string& line : setup)
                if (m_box.Control(line) != "ok")
                    return testing::AssertionFailure() << line << ": " << m_box.Control(line);
            DWORD nError = 0;
            if (!m_box.Start(kGaugePort, nError))
                return testing::AssertionFailure() << "box on COM" << kGaugePort << ": error " << nError;
            return ConnectSerial(0, kLinkPort);
        }
        default: {
            m_pNetwork = std::make_unique<CNetworkGaugeModel>(
                kind == Kind::kRQ80 ? CNetworkGaugeModel::kRQ80 : CNetworkGaugeModel::kRQ40Adapter);
            for (const std::string& line : setup)
                if (m_pNetwork->Apply(line) != "ok")
                    return testing::AssertionFailure() << line << ": " << m_pNetwork->Apply(line);
            if (!m_pNetwork->Start())
                return testing::AssertionFailure() << "no port for the network gauge";
            CWifiDeviceInfo device;
            device.m_strAddress = L"127.0.0.1";
            device.m_nPort = m_pNetwork->GetPort();
            device.m_nDeviceType = m_pNetwork->GetDeviceType();
            CQarCommunications& link = m_links[0];
            link.InitChannelTable();
            if (!link.OpenWifiConnection(device))
                return testing::AssertionFailure() << "no connection: " << std::wstring(link.m_strLastError.GetString());
            link.ConnectDevice();
            return Identified(0);
        }
        }
    }

    std::string Control(const std::string& line)
    {
        switch (m_kind) {
        case Kind::kSerialGauge: return m_gauge.Control(line);
        case Kind::kBox: return m_box.Control(line);
        default: return m_pNetwork->Apply(line);
        }
    }

    CQarCommunications& Primary() { return m_links[0]; }
    int LinkCount() const { return m_kind == Kind::kSerialGauge ? 2 : 1; }
    // What the program reads of each link: a gauge two channels, a box all of
    // its channels (building, fan and six zones).
    int ChannelsOf(int nLink) const { return m_kind == Kind::kBox && nLink == 0 ? 8 : 2; }

    // One job per link in one group, as the test screen runs them; false
    // when a job did not end or its link failed.
    bool RunJobs(int nJob, std::vector<double>* pValues = nullptr)
    {
        CQarCommThreads jobs[2];
        CQarCommThreads* pJobs[2];
        for (int i = 0; i < LinkCount(); ++i) {
            jobs[i].m_pLink = &m_links[i];
            jobs[i].m_nJob = nJob;
            jobs[i].m_nChannels = ChannelsOf(i);
            jobs[i].m_bEnableDash = 1;
            pJobs[i] = &jobs[i];
        }
        if (!m_group.Run(pJobs, static_cast<size_t>(LinkCount()), THREAD_PRIORITY_TIME_CRITICAL))
            return false;
        for (int i = 0; i < LinkCount(); ++i) {
            if (m_links[i].m_bFailed || m_links[i].m_bOverRange)
                return false;
            if (pValues != nullptr)
                pValues->insert(pValues->end(), jobs[i].m_dValues, jobs[i].m_dValues + ChannelsOf(i));
        }
        return true;
    }
    // The channels as the program takes them: building, fan as read (the
    // program turns its sign), zones from channel 3 on.
    std::vector<double> Read()
    {
        std::vector<double> values;
        EXPECT_TRUE(RunJobs(CQarCommThreads::kReadChannels, &values));
        return values;
    }

    std::vector<int> TakeFanLog() { return Numbers(Control("fanlog")); }

    void Stop()
    {
        for (CQarCommunications& link : m_links) {
            if (link.m_bSocketOpen)
                link.CloseWifiConnection();
            if (link.m_hPort != nullptr)
                link.ClosePort();
        }
        m_gauge.Stop();
        m_box.Stop();
        if (m_pNetwork)
            m_pNetwork->Stop();
    }

private:
    testing::AssertionResult ConnectSerial(int i, int nPort)
    {
        CQarCommunications& link = m_links[i];
        link.InitChannelTable();
        link.m_nFirstPort = static_cast<short>(nPort);
        link.m_nLastPort = static_cast<short>(nPort);
        link.ConnectDevice();
        return Identified(i);
    }
    testing::AssertionResult Identified(int i) const
    {
        if (m_links[i].m_bIdentified != 1)
            return testing::AssertionFailure() << "link " << i << " not identified";
        return testing::AssertionSuccess();
    }

    Kind m_kind = Kind::kSerialGauge;
    CGaugeSimulator m_gauge;
    CBoxModel m_box;
    std::unique_ptr<CNetworkGaugeModel> m_pNetwork;
    CQarCommunications m_links[2];
    CGaugeJobGroup m_group;
};

class PlantThroughTheLinks : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SerialPortsReady()); }

    // The waits after opening a network connection pass on a clock that steps.
    CSteppingClock m_clock{1000};
    CScopedProgramClock m_scopedClock{m_clock};
};

}  // namespace

TEST_F(PlantThroughTheLinks, FanSpeedsGiveTheBuildingTheFanFlowAndTheZoneShares)
{
    struct Case {
        const char* pszName;
        Kind kind;
        const char* pszDirection;
        short nFull;           // the program's highest fan value for the instrument
        int nOffSent;          // what the link sends for a fan speed of 0
        double dHalfCounts;    // half speed on the gauges' scale, counts above "off"
        int nZones;            // zones the program reads from this set-up
    };
    // A box's 12-bit output runs full at 4095, a gauge's at 16127; both stand
    // at 40. Half speed is 2047 and 8063.
    const Case cases[] = {
        {"serial gauge with an auxiliary gauge", Kind::kSerialGauge, "P", 16127, 40, 8063 - 40, 2},
        {"box of eight channels", Kind::kBox, "D", 4095, 40, (2047 - 40) * 16087.0 / 4055.0, 6},
        {"RQ80", Kind::kRQ80, "P", 16127, 0, 8063 - 40, 0},
        {"RQ40 behind its adapter", Kind::kRQ40Adapter, "D", 16127, 0, 8063 - 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPlantRig rig;
        // Zone 4 set apart from its default of 0.4; the others a tenth of their channel.
        ASSERT_TRUE(rig.Start(c.kind, {kPlant + " dir " + c.pszDirection + " zone 4 0.25"}));
        const double dSign = std::string(c.pszDirection) == "D" ? -1.0 : 1.0;
        auto share = [](int nChannel) { return nChannel == 4 ? 0.25 : nChannel / 10.0; };
        // A zeroing with the plant on, as every run begins, takes out nothing.
        ASSERT_TRUE(rig.RunJobs(CQarCommThreads::kAutoZero));

        struct Step {
            short nSpeed;
            double dFlow;
        };
        const Step steps[] = {{0, 0.0}, {static_cast<short>(c.nFull / 2), kFlowPerCount * c.dHalfCounts},
                              {c.nFull, kFullFlow}};
        double dPreviousRise = -1.0;
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "fan speed " << step.nSpeed);
            EXPECT_EQ(step.nSpeed == 0 ? c.nOffSent : step.nSpeed, rig.Primary().SetFanSpeed(step.nSpeed));
            // The building moves at its reading; an auxiliary gauge read at
            // the same time may still see the building of the reading before.
            rig.Read();
            const std::vector<double> values = rig.Read();
            ASSERT_EQ(static_cast<size_t>(2 + c.nZones), values.size());
            const double dBuilding = values[0];
            const double dFan = values[1];
            const double dExpected = kBaseline + dSign * std::pow(step.dFlow / kBuildingC, 1.0 / kBuildingN);
            // A box counts 0.1 Pa on the building and the zones, 0.5 Pa on the fan.
            EXPECT_NEAR(dExpected, dBuilding, 0.3);
            const double dRise = std::fabs(dBuilding - kBaseline);
            EXPECT_GT(dRise, dPreviousRise);
            dPreviousRise = dRise;
            // The fan reads negative; its ring's calibration gives the flow
            // that the building lets through.
            EXPECT_LE(dFan, 0.3);
            if (step.dFlow > 0.0) {
                EXPECT_NEAR(step.dFlow, kRingC * std::pow(std::fabs(dFan), kRingN), 0.03 * step.dFlow);
                EXPECT_NEAR(step.dFlow, kBuildingC * std::pow(dRise, kBuildingN), 0.03 * step.dFlow);
            } else {
                EXPECT_NEAR(0.0, dFan, 0.3);
            }
            for (int z = 0; z < c.nZones; ++z)
                EXPECT_NEAR(share(3 + z) * dExpected, values[2 + static_cast<size_t>(z)], 0.3) << "zone " << 3 + z;
        }
        EXPECT_EQ((std::vector<int>{c.nOffSent, c.nFull / 2, c.nFull}), rig.TakeFanLog());
        EXPECT_EQ(std::vector<int>{}, rig.TakeFanLog());
    }
}

// Each fault acts from the n-th next channel reading that the instrument
// counts: a read job takes two of a serial gauge (its auxiliary gauge's do
// not count), eight of a box of eight and one "G0" of a network gauge. The
// job after the fault line reads well, the next one meets the fault, and
// "plant clear" ends it. (A silent network gauge costs the link's 5 s reply
// wait and is left to the network tests.)
TEST_F(PlantThroughTheLinks, FaultsActFromTheCountedReadingAndReachTheLinkAsItsFlags)
{
    enum class Effect { kOverRange, kFanPositive, kFailed };
    struct Case {
        Kind kind;
        int nReadingsPerJob;
        const char* pszFault;
        Effect effect;
    };
    const Case cases[] = {
        {Kind::kSerialGauge, 2, "overrange", Effect::kOverRange},
        {Kind::kBox, 8, "overrange", Effect::kOverRange},
        {Kind::kRQ80, 1, "overrange", Effect::kOverRange},
        {Kind::kRQ40Adapter, 1, "overrange", Effect::kOverRange},
        {Kind::kSerialGauge, 2, "wrongsign", Effect::kFanPositive},
        {Kind::kBox, 8, "wrongsign", Effect::kFanPositive},
        {Kind::kRQ80, 1, "wrongsign", Effect::kFanPositive},
        {Kind::kSerialGauge, 2, "silent", Effect::kFailed},
        {Kind::kBox, 8, "silent", Effect::kFailed},
    };
    const char* const kKindNames[] = {"serial gauge", "box", "RQ80", "RQ40 behind its adapter"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kKindNames[static_cast<int>(c.kind)] << ", " << c.pszFault);
        CPlantRig rig;
        ASSERT_TRUE(rig.Start(c.kind, {kPlant + " dir P"}));
        CQarCommunications& link = rig.Primary();
        ASSERT_GT(link.SetFanSpeed(link.m_bGauge ? 16127 : 4095), 0);
        ASSERT_EQ("ok", rig.Control(std::string("plant fault ") + c.pszFault + " after " +
                                    std::to_string(c.nReadingsPerJob)));
        std::vector<double> values;
        ASSERT_TRUE(rig.RunJobs(CQarCommThreads::kReadChannels, &values));
        EXPECT_LT(values[1], 0.0);

        values.clear();
        const bool bRead = rig.RunJobs(CQarCommThreads::kReadChannels, &values);
        switch (c.effect) {
        case Effect::kOverRange:
            EXPECT_FALSE(bRead);
            EXPECT_EQ(1, link.m_bOverRange);
            EXPECT_EQ(0, link.m_bFailed);
            break;
        case Effect::kFanPositive:
            ASSERT_TRUE(bRead);
            EXPECT_NEAR(std::pow(kFullFlow / kRingC, 1.0 / kRingN), values[1], 0.6);
            break;
        case Effect::kFailed:
            EXPECT_FALSE(bRead);
            EXPECT_EQ(1, link.m_bFailed);
            break;
        }

        ASSERT_EQ("ok", rig.Control("plant clear"));
        values.clear();
        ASSERT_TRUE(rig.RunJobs(CQarCommThreads::kReadChannels, &values));
        EXPECT_NEAR(kBaseline + std::pow(kFullFlow / kBuildingC, 1.0 / kBuildingN), values[0], 0.3);
        EXPECT_LT(values[1], 0.0);
    }
}

// A box whose zeroing never completes fails the link's zeroing; a good one
// answers no offset, whatever the building's pressure at that moment.
TEST_F(PlantThroughTheLinks, ABoxZeroingThatNeverCompletesFailsTheLink)
{
    CPlantRig rig;
    ASSERT_TRUE(rig.Start(Kind::kBox, {kPlant + " dir P"}));
    CQarCommunications& link = rig.Primary();
    ASSERT_EQ(4095, link.SetFanSpeed(4095));
    rig.Read();
    ASSERT_EQ("ok", rig.Control("plant fault zerofail"));
    link.m_Channels[0].m_dZero[1] = -1.0;
    link.AutoZeroChannel(link.m_Channels[0]);
    EXPECT_EQ(1, link.m_bFailed);
    EXPECT_EQ(-1.0, link.m_Channels[0].m_dZero[1]);
    ASSERT_EQ("ok", rig.Control("plant clear"));
    link.AutoZeroChannel(link.m_Channels[0]);
    EXPECT_EQ(0, link.m_bFailed);
    EXPECT_EQ(0.0, link.m_Channels[0].m_dZero[1]);
}

// --- The simulated fan: the program's default fan with its factory
// calibration, and a default building that its open fan measures at every
// standard's targets.

namespace {

// The plant's fan pressure (as the program turns it) once its building
// stands at dPressure Pa: the fan's own speed control turned until it does.
double FanPressureAtBuilding(CPlantModel& plant, double dPressure)
{
    double dLow = CPlantModel::kGaugeFanOff;
    double dHigh = CPlantModel::kGaugeFanFull;
    for (int i = 0; i < 60; ++i) {
        const double dMiddle = (dLow + dHigh) / 2.0;
        std::istringstream knob("knob " + std::to_string(dMiddle));
        plant.Apply(knob, 0);
        plant.Read(1, 0, 0.0);
        (std::fabs(plant.Building()) < dPressure ? dLow : dHigh) = dMiddle;
    }
    return -plant.Fan();
}

std::string ApplyLine(CPlantModel& plant, const std::string& line)
{
    std::istringstream in(line);
    return plant.Apply(in, 0);
}

}  // namespace

TEST(SimulatedFan, IsTheProgramsDefaultFanWithItsFactoryCalibration)
{
    CEquipmentInfoDialogIntl equipment;
    equipment.ClearData();
    ASSERT_EQ(static_cast<wchar_t>(CPlantModel::kDefaultFanCode), equipment.m_chFanCode)
        << "the simulated fan is not the fan of a new test";
    // The program's factory table in cfm (a calibration without a view).
    CFanCalibrationDialog calibration;
    const int nRow = CFanCalibrationDialog::GetFanRow(equipment.m_chFanCode);
    ASSERT_EQ(CFanCalibrationDialog::GetRingCount(nRow), CPlantModel::kDefaultFanRingCount);
    for (int r = 0; r < CPlantModel::kDefaultFanRingCount; ++r) {
        SCOPED_TRACE(CPlantModel::kDefaultFanRings[r].pszName);
        EXPECT_EQ(calibration.GetFactoryC(nRow, r), CPlantModel::kDefaultFanRings[r].dC);
        EXPECT_EQ(CFanCalibrationDialog::GetFactoryN(nRow, r), CPlantModel::kDefaultFanRings[r].dN);
    }
}

// Each named ring's fan pressure gives, through the program's calibration of
// that ring, the flow the plant carries; "ring <C> <n>" still sets any.
TEST(SimulatedFan, NamedRingsCarryTheFlowTheProgramComputesForThem)
{
    CFanCalibrationDialog calibration;
    calibration.ResetToFactory();
    const struct {
        const char* pszLine;
        int nRing;   // -1: the line's own C and n
    } cases[] = {
        {"ring open", 0}, {"ring A", 1}, {"ring b", 2}, {"ring C", 3}, {"ring D", 4}, {"ring E", 5},
        {"ring 500 0.5", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLine);
        CPlantModel plant;
        ASSERT_EQ("ok", ApplyLine(plant, std::string("on noise 0 lag 1 cb 100 ") + c.pszLine));
        plant.CommandFan(3000, CPlantModel::kGaugeFanOff, CPlantModel::kGaugeFanFull);
        plant.Read(1, 0, 0.0);
        const double dFan = -plant.Read(2, 0, 0.0);
        double dC = 500.0, dN = 0.5;
        if (c.nRing >= 0) {
            calibration.LoadFanRingCalibration(static_cast<wchar_t>(CPlantModel::kDefaultFanCode), c.nRing);
            dC = calibration.m_dSelC;
            dN = calibration.m_dSelN;
        }
        EXPECT_NEAR(plant.Flow(), dC * std::pow(dFan, dN), 1e-9 * plant.Flow());
    }
    CPlantModel plant;
    EXPECT_NE("ok", ApplyLine(plant, "ring F"));
    EXPECT_NE("ok", ApplyLine(plant, "ring 500"));
    EXPECT_NE("ok", ApplyLine(plant, "ring -1 0.5"));
}

// With the plant's defaults the program never asks for a ring: at every
// standard's lowest target, less the target tolerance, the open fan reads
// above its lowest trusted fan pressure, and full speed reaches past every
// highest target and its tolerance. Full speed stays below the building
// pressure limit, which would pause a run whose fan overshot its target.
TEST(SimulatedFan, DefaultBuildingIsMeasuredWithTheOpenFanAtEveryTarget)
{
    const double dTolerance = 2.0;   // the test settings' default
    const int nRow = CFanCalibrationDialog::GetFanRow(static_cast<wchar_t>(CPlantModel::kDefaultFanCode));
    const double dMinFan = CFanCalibrationDialog::GetFactoryMinFanPressure(nRow, 0);
    ASSERT_GT(dMinFan, 0.0);
    for (const char* pszDirection : {"P", "D"}) {
        CPlantModel plant;
        ASSERT_EQ("ok", ApplyLine(plant, std::string("on dir ") + pszDirection));
        plant.CommandFan(CPlantModel::kGaugeFanFull, CPlantModel::kGaugeFanOff, CPlantModel::kGaugeFanFull);
        plant.Read(1, 0, 0.0);
        const double dFullSpeed = std::fabs(plant.Building());
        EXPECT_LT(dFullSpeed, CSimbrel1View::TextToDouble(g_strDefaultHighPressureLimit));
        for (wchar_t chStandard : {L'C', L'E', L'A', L'I'}) {
            SCOPED_TRACE(std::string(pszDirection) + " " + static_cast<char>(chStandard));
            double targets[CTestGraph1::kMaxTargets + 1] = {};
            ASSERT_TRUE(CTestGraph1::GetStandardTargets(chStandard, targets));
            double dLowest = targets[0], dHighest = targets[0];
            for (int k = 0; targets[k] != 0.0; ++k) {
                dLowest = std::min(dLowest, targets[k]);
                dHighest = std::max(dHighest, targets[k]);
            }
            EXPECT_GT(FanPressureAtBuilding(plant, dLowest - dTolerance), dMinFan);
            EXPECT_GT(dFullSpeed, dHighest + dTolerance);
        }
    }
}
