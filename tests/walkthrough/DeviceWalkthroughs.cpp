// Whole tests on the other instruments a technician brings to a blower door:
// a data-acquisition box as the primary device, a network gauge found on the
// network, and zone pressures read beside the building's (on the box's own
// channels or on an auxiliary gauge), from New Test to the saved file,
// against the simulated building and fan behind the gauge simulator.
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::SavedPoint;
using walkthrough::DeviceTest;
using walkthrough::SimulatedGauge;

namespace {

using walkthrough::kBuildingC;
using walkthrough::kBuildingN;
using walkthrough::kNoisePa;
using walkthrough::kNetworkFanOff;
using walkthrough::kSamples;
using walkthrough::kSerialFanOff;

// The box reads its channels as counts: the building at 0.1 Pa a count, the
// fan at 0.5 Pa, zones at 0.1 Pa; rounding adds a uniform error of a count's
// width over sqrt(12) to the simulator's noise.
double WithResolution(double noise, double resolution)
{
    return std::sqrt(noise * noise + resolution * resolution / 12.0);
}

// A zone channel's share of the building pressure in the simulator: a tenth
// of its number unless set (tools/PlantModel.h).
double ZoneShare(int channel)
{
    return channel / 10.0;
}

double ReadoutValue(const Window& readout)
{
    const std::wstring text = readout.Text();
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        throw drive::Failure(L"the readout " + readout.Describe() + L" shows no number");
    }
}

// --- The data-acquisition box as the primary device.

constexpr int kBoxSerial = 5150;

struct BoxRun {
    const char* name;
    const char* kind;     // "box 2" or "box 8"
    const wchar_t* model; // as the program names it
    bool autoSelect;      // AUTO SELECT, or the box's port chosen
};

void PrintTo(const BoxRun& run, std::ostream* out)
{
    *out << run.name;
}

class BoxTest : public DeviceTest, public ::testing::WithParamInterface<BoxRun> {};

}  // namespace

TEST_P(BoxTest, RunsAWholeTestAndSavesItUnderTheBox)
{
    const BoxRun& run = GetParam();
    StartProgram(std::make_unique<SimulatedGauge>(
        std::vector<std::string>{run.kind, "serial " + std::to_string(kBoxSerial),
                                 walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D")},
        1));
    m_technician.NewTest(Cgsb());
    m_technician.ConnectGauge(run.autoSelect, m_gauge->ProgramPort());
    const Window screen = LiveScreen();
    EXPECT_EQ(screen.Child(IDC_TG_STATUS).Text(), L"Idle - Monitoring");

    RunOneTest(screen);
    if (HasFatalFailure())
        return;
    ExpectFanStoppedAfterRunning(kSerialFanOff);

    const std::wstring text = SaveResults(screen, L"box-" + drive::Wide(run.name) + L".bld");
    ExpectBuildingFit(text, WithResolution(kNoisePa, 0.1), WithResolution(kNoisePa, 0.5));
    EXPECT_EQ(walkthrough::FileValue(text, L"Micromanometer_Model:"), run.model);
    EXPECT_EQ(walkthrough::FileValue(text, L"Micromanometer_Serial_Number:"), std::to_wstring(kBoxSerial));
    EXPECT_EQ(walkthrough::FileValue(text, L"Device_Type:"), L"1");
    EXPECT_EQ(walkthrough::FileValue(text, L"Aux1_Micromanometer_Model:"), L"") << "a second device was saved";
}

INSTANTIATE_TEST_SUITE_P(OnItsPort, BoxTest,
                         ::testing::Values(BoxRun{"Box8ChosenPort", "box 8", L"LZT8", false},
                                           BoxRun{"Box2AutoSelect", "box 2", L"LZT2", true}),
                         [](const ::testing::TestParamInfo<BoxRun>& info) { return std::string(info.param.name); });

// --- A network gauge, found by AUTO SELECT through its announcements.

namespace {
constexpr int kNetworkSerial = 8080;
using NetworkGaugeTest = DeviceTest;
}  // namespace

TEST_F(NetworkGaugeTest, AutoSelectFindsItAndAWholeTestRunsOnIt)
{
    // Port 0: any free port, which the gauge announces, every 100 ms: at the
    // walkthroughs' clock rate the scan listens a fifth of its 4 seconds.
    StartProgram(std::make_unique<SimulatedGauge>(
        "rq80", 0,
        std::vector<std::string>{"serial " + std::to_string(kNetworkSerial), "announce every 100",
                                 walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D")}));
    m_technician.NewTest(Cgsb());
    m_technician.ConnectGauge(true);
    const Window screen = LiveScreen();
    EXPECT_EQ(screen.Child(IDC_TG_STATUS).Text(), L"Idle - Monitoring");

    RunOneTest(screen);
    if (HasFatalFailure())
        return;
    ExpectFanStoppedAfterRunning(kNetworkFanOff);

    const std::wstring text = SaveResults(screen, L"network-gauge.bld");
    ExpectBuildingFit(text, kNoisePa, kNoisePa);
    EXPECT_EQ(walkthrough::FileValue(text, L"Micromanometer_Model:"), L"RQ80");
    EXPECT_EQ(walkthrough::FileValue(text, L"Micromanometer_Serial_Number:"), std::to_wstring(kNetworkSerial));
    EXPECT_EQ(walkthrough::FileValue(text, L"Device_Type:"), L"2");
}

// --- Zone pressures.

namespace {

constexpr int kGaugeSerial = 4711;
constexpr int kAuxSerial = 1235;  // the simulator's first auxiliary gauge
// A pressure on the building with the fan stopped (wind, stack), so that
// the zones read apart from one another before the run.
constexpr double kStandingPa = -30.0;

struct ZoneRig {
    const char* name;
    std::vector<std::string> lines;  // the simulator's control lines
    int pair;                        // the primary device's port pair
    std::vector<int> auxPorts;       // the program's ends of the auxiliary gauges
    // Pa a count of the building, fan and zone channels (0: a gauge's
    // floating-point readings).
    double buildingResolution, fanResolution, zoneResolution;
    const wchar_t* auxModel;         // Aux 1 in the device section, or nullptr
};

// Zones 3 and 4 on the two spare channels of an eight-channel box, or on
// channels 1 and 2 of an auxiliary gauge behind a two-channel gauge.
ZoneRig BoxZones()
{
    return {"Box8", {"box 8", "serial " + std::to_string(kBoxSerial),
                     walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D")},
            1, {}, 0.1, 0.5, 0.1, nullptr};
}

ZoneRig AuxGaugeZones()
{
    const std::string auxPort = std::to_string(SimulatedGauge::kSimulatorPorts[1]);
    return {"AuxGauge",
            {"serial " + std::to_string(kGaugeSerial), walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D"),
             "aux " + auxPort + " start"},
            0, {SimulatedGauge::kProgramPorts[1]}, 0.0, 0.0, 0.0, L"RQ40"};
}

void PrintTo(const ZoneRig& rig, std::ostream* out)
{
    *out << rig.name;
}

class ZoneTest : public DeviceTest, public ::testing::WithParamInterface<ZoneRig> {
protected:
    // The zone readouts of channels 3 and 4 against the building readout,
    // each the mean of several readings; readouts of the channels after
    // them stay empty.
    void ExpectZoneReadouts(const Window& screen, double resolution)
    {
        const Window building = screen.Child(IDC_TG_BUILDING_PRESSURE);
        const Window zones[2] = {screen.Child(IDC_TG_ZONE_READOUT_FIRST), screen.Child(IDC_TG_ZONE_READOUT_FIRST + 1)};
        drive::WaitUntil([&] { return std::fabs(ReadoutValue(building) - kStandingPa) < 1.5; },
                         L"the building readout near " + std::to_wstring(kStandingPa) + L" Pa", drive::Ms(10000),
                         [&] { return L"it reads \"" + building.Text() + L"\""; });
        for (const Window& zone : zones)
            EXPECT_TRUE(zone.IsVisible() && zone.IsEnabled()) << drive::Utf8(zone.Describe());
        // Readings of their own: a sample is taken when the readouts have
        // changed since the last one, as often as the program shows them.
        constexpr int kReads = 8;
        double sumBuilding = 0.0;
        double sum[2] = {};
        std::wstring last;
        for (int k = 0; k < kReads; ++k) {
            std::wstring now;
            drive::WaitUntil(
                [&] {
                    now = building.Text() + L"|" + zones[0].Text() + L"|" + zones[1].Text();
                    return now != last;
                },
                L"new readouts", drive::Ms(10000));
            last = now;
            sumBuilding += ReadoutValue(building);
            for (int z = 0; z < 2; ++z)
                sum[z] += ReadoutValue(zones[z]);
        }
        // A zone readout is one reading, with the simulator's noise; the
        // building readout a mean over a second, nearly free of it. Both are
        // shown to a tenth of a pascal.
        const double sigma = WithResolution(kNoisePa, resolution) / std::sqrt(kReads);
        for (int z = 0; z < 2; ++z) {
            const int channel = 3 + z;
            EXPECT_NEAR(sum[z] / kReads, ZoneShare(channel) * sumBuilding / kReads, 4.0 * sigma + 0.1)
                << "zone channel " << channel;
        }
        for (int id = IDC_TG_ZONE_READOUT_FIRST + 2; id <= IDC_TG_ZONE_READOUT_LAST; ++id)
            EXPECT_EQ(screen.Child(id).Text(), L"") << "readout " << id << " of an inactive zone";
    }

    // Each measured point's zone columns: the mean of the zone's readings at
    // the point, the share of the building's mean there, and their spread.
    // The baseline markers are left out: an auxiliary gauge is read beside
    // the primary one, not after it, and the simulated building drops at
    // once when the inlet is covered, so the first zone reading of the
    // closing baseline may still see the last station (a real building
    // takes longer to fall than one reading).
    void ExpectZoneColumns(const std::wstring& text, const std::vector<SavedPoint>& points, double resolution)
    {
        EXPECT_NE(text.find(L"QStdDev  Zn1Pavg Zn1StdDev  Zn2Pavg Zn2StdDev\n"), std::wstring::npos)
            << "no zone columns in the header";
        const std::wstring line = walkthrough::FileValue(text, L"D_Data_pt_1:");
        EXPECT_NE(line.find(L" P5-Inactive P5-Inactive P6-Inactive"), std::wstring::npos) << drive::Utf8(line);
        const double zoneNoise = WithResolution(kNoisePa, resolution);
        for (const SavedPoint& point : points) {
            // Zones 3 and 4: mean and spread each; the inactive ones are words.
            ASSERT_EQ(point.zones.size(), 4u) << "at " << point.p << " Pa";
            if (point.ring < 0)
                continue;
            for (int z = 0; z < 2; ++z) {
                const double share = ZoneShare(3 + z);
                const double sigma =
                    std::sqrt((zoneNoise * zoneNoise + share * share * kNoisePa * kNoisePa) / kSamples);
                // The fan's settling while the point is sampled moves the
                // building between one channel's reading and the next.
                EXPECT_NEAR(point.zones[2 * z], share * point.p, 4.0 * sigma + 0.005 * std::fabs(point.p))
                    << "zone channel " << 3 + z << " at " << point.p << " Pa";
                EXPECT_GT(point.zones[2 * z + 1], 0.0);
                EXPECT_LT(point.zones[2 * z + 1], 5.0 * zoneNoise) << "spread of zone " << 3 + z;
            }
        }
    }

    // The zone data page: each zone's line through its readings against the
    // building's tells how the 50 Pa across the building divide between
    // building to zone and zone to outside; the zones measure against the
    // outside, so the ratio is the zone's share.
    void ExpectZoneDataPage()
    {
        m_program.Menu({L"Goto", L"Zone Data"});
        const Window page = m_program.WaitWindow(Match::TitleContains(L"Zone Data"));
        auto number = [&](int id) { return ReadoutValue(page.Child(id)); };
        for (int row = 0; row < 6; ++row) {
            const int zone = 3 + row;
            const Window graphed = page.Child(IDC_ZONE_GRAPHED_P3 + row);
            if (zone > 4) {
                EXPECT_FALSE(graphed.IsEnabled()) << "P" << zone;
                EXPECT_EQ(page.Child(IDC_ZONE_RATIO_P3 + row).Text(), L"") << "P" << zone;
                continue;
            }
            const double share = ZoneShare(zone);
            // The set-up dialog's names, "Zone A" for P3 ...
            EXPECT_EQ(graphed.Text(), L"Zone " + std::wstring(1, static_cast<wchar_t>(L'A' + row)) + L"-P" +
                                          std::to_wstring(zone));
            EXPECT_TRUE(graphed.IsEnabled()) << "P" << zone;
            EXPECT_EQ(page.Child(IDC_ZONE_REF_P3 + row).Text(), L"out") << "P" << zone;
            // Ten points of ten readings each fix the slope to a few
            // thousandths.
            EXPECT_NEAR(number(IDC_ZONE_RATIO_P3 + row), share, 0.01) << "P" << zone;
            EXPECT_NEAR(number(IDC_ZONE_TO_OUTSIDE_P3 + row), 50.0 * share, 0.5) << "P" << zone;
            EXPECT_NEAR(number(IDC_ZONE_BUILDING_TO_ZONE_P3 + row), 50.0 * (1.0 - share), 0.5) << "P" << zone;
        }
    }
};

}  // namespace

TEST_P(ZoneTest, ZonePressuresAreShownAndSavedWithEachPoint)
{
    const ZoneRig& rig = GetParam();
    StartProgram(std::make_unique<SimulatedGauge>(rig.lines, rig.pair));
    m_technician.NewTest(Cgsb({3, 4}));
    // Zones need the devices chosen by port.
    m_technician.ConnectGauge(false, SimulatedGauge::kProgramPorts[rig.pair], rig.auxPorts);
    const Window screen = LiveScreen();

    m_gauge->Require("plant baseline " + std::to_string(kStandingPa));
    ExpectZoneReadouts(screen, rig.zoneResolution);
    m_gauge->Require("plant baseline 0");
    const Window building = screen.Child(IDC_TG_BUILDING_PRESSURE);
    drive::WaitUntil([&] { return std::fabs(ReadoutValue(building)) < 1.0; }, L"the building readout near 0 Pa",
                     drive::Ms(10000));

    RunOneTest(screen);
    if (HasFatalFailure())
        return;
    ExpectFanStoppedAfterRunning(kSerialFanOff);

    const std::wstring text = SaveResults(screen, L"zones-" + drive::Wide(rig.name) + L".bld");
    const std::vector<SavedPoint> points = ExpectBuildingFit(text, WithResolution(kNoisePa, rig.buildingResolution),
                                                             WithResolution(kNoisePa, rig.fanResolution));
    ExpectZoneColumns(text, points, rig.zoneResolution);
    ExpectZoneDataPage();
    if (rig.auxModel != nullptr) {
        EXPECT_EQ(walkthrough::FileValue(text, L"Aux1_Micromanometer_Model:"), rig.auxModel);
        EXPECT_EQ(walkthrough::FileValue(text, L"Aux1_Micromanometer_Serial_Number:"), std::to_wstring(kAuxSerial));
    }
}

INSTANTIATE_TEST_SUITE_P(OnTheirChannels, ZoneTest, ::testing::Values(BoxZones(), AuxGaugeZones()),
                         [](const ::testing::TestParamInfo<ZoneRig>& info) { return std::string(info.param.name); });

// --- Zones that the devices have no channels for.

namespace {

struct ShortRig {
    const char* name;
    int gaugeChannels;  // the primary serial gauge's channel count (its type code)
    std::vector<int> zones;
    bool withAux;       // an auxiliary gauge of two channels behind the primary
    int zonesRead;      // the zones the gauges have channels for, from zone 3 on
    bool enough;        // the gauges read every zone
};

void PrintTo(const ShortRig& rig, std::ostream* out)
{
    *out << rig.name;
}

class TooFewChannelsTest : public DeviceTest, public ::testing::WithParamInterface<ShortRig> {};

}  // namespace

// A serial gauge is read on its channels 1 and 2 whatever its channel count:
// zones need an auxiliary gauge behind it. Without enough channels the status
// line says so and no test starts, while the gauge reads the building and
// drives the fan as ever.
TEST_P(TooFewChannelsTest, TheGaugeReadsTheBuildingAndTheFanAndTheStatusSaysWhy)
{
    const ShortRig& rig = GetParam();
    std::vector<std::string> lines = {"serial " + std::to_string(kGaugeSerial),
                                      "channels " + std::to_string(rig.gaugeChannels),
                                      walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D")};
    std::vector<int> auxPorts;
    if (rig.withAux) {
        lines.push_back("aux " + std::to_string(SimulatedGauge::kSimulatorPorts[1]) + " start");
        auxPorts.push_back(SimulatedGauge::kProgramPorts[1]);
    }
    StartProgram(std::make_unique<SimulatedGauge>(lines, 0));
    m_technician.NewTest(Cgsb(rig.zones));
    m_technician.ConnectGauge(false, m_gauge->ProgramPort(), auxPorts);
    m_gauge->FanLog();
    // Wind on the building with the fan stopped: the readouts read apart.
    m_gauge->Require("plant baseline " + std::to_string(kStandingPa));

    const Window screen = m_technician.OpenTestScreen();
    const Window status = screen.Child(IDC_TG_STATUS);
    const Window start = screen.Child(IDC_TG_START);
    const Window building = screen.Child(IDC_TG_BUILDING_PRESSURE);
    const Window fanPressure = screen.Child(IDC_TG_FAN_PRESSURE);
    const std::wstring said = rig.enough ? L"Idle - Monitoring" : L"Insufficient channels for test";
    // The gauges are identified and their channels counted at the screen's
    // first channel check, and again at each later one (every 2.4 s).
    status.WithTimeout(drive::Ms(20000)).WaitText(said);
    drive::WaitUntil([&] { return !building.Text().empty() && std::fabs(ReadoutValue(building) - kStandingPa) < 1.5; },
                     L"the building readout near " + std::to_wstring(kStandingPa) + L" Pa", drive::Ms(10000),
                     [&] { return L"it reads \"" + building.Text() + L"\", status \"" + status.Text() + L"\""; });
    if (rig.enough) {
        drive::WaitUntil([&] { return start.IsEnabled(); }, L"Start Test enabled", drive::Ms(10000));
    } else {
        EXPECT_FALSE(start.IsEnabled());
        EXPECT_FALSE(screen.Child(IDC_TG_CRUISE).IsEnabled());
    }
    // The zones with a channel read their share of the building; the others
    // show nothing.
    for (size_t z = 0; z < rig.zones.size(); ++z) {
        const Window zone = screen.Child(IDC_TG_ZONE_READOUT_FIRST + static_cast<int>(z));
        const int channel = rig.zones[z];
        if (static_cast<int>(z) < rig.zonesRead) {
            const double expected = ZoneShare(channel) * kStandingPa;
            drive::WaitUntil([&] { return !zone.Text().empty() && std::fabs(ReadoutValue(zone) - expected) < 1.5; },
                             L"zone " + std::to_wstring(channel) + L" near " + std::to_wstring(expected) + L" Pa",
                             drive::Ms(10000), [&] { return L"it reads \"" + zone.Text() + L"\""; });
        } else {
            EXPECT_EQ(zone.Text(), L"") << "zone " << channel << " shows a reading without a channel";
        }
    }

    // The technician runs the fan up from the slider and stops it again; a
    // small fan for this building keeps full speed below the pressure limit.
    m_gauge->Require("plant baseline 0");
    m_gauge->Require("plant flow 0.02");
    m_technician.InstallRing(1);
    const Window slider = screen.Child(IDC_TG_FAN_SLIDER);
    ASSERT_TRUE(slider.IsEnabled());
    slider.Key(VK_END);
    // Full speed: about 320 cfm, 6 Pa on the building and 3 Pa on ring A.
    drive::WaitUntil([&] { return !fanPressure.Text().empty() && ReadoutValue(fanPressure) > 1.5; },
                     L"the fan pressure readout above 1.5 Pa with the fan at full speed", drive::Ms(15000),
                     [&] { return L"it reads \"" + fanPressure.Text() + L"\""; });
    drive::WaitUntil([&] { return !building.Text().empty() && ReadoutValue(building) < -3.0; },
                     L"the building depressurized by the fan", drive::Ms(10000),
                     [&] { return L"it reads \"" + building.Text() + L"\""; });
    slider.Key(VK_HOME);
    drive::WaitUntil(
        [&] {
            const std::vector<int>& fan = m_gauge->AllFanCommands();
            return !fan.empty() && fan.back() == kSerialFanOff;
        },
        L"the fan stopped by Home", drive::Ms(5000));
    const std::vector<int>& fan = m_gauge->AllFanCommands();
    EXPECT_GT(*std::max_element(fan.begin(), fan.end()), kSerialFanOff + 100) << "the fan never ran";

    // A later channel check finds the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(status.Text(), said);
    EXPECT_EQ(start.IsEnabled(), rig.enough);
}

INSTANTIATE_TEST_SUITE_P(
    ForTheZones, TooFewChannelsTest,
    ::testing::Values(ShortRig{"ThreeZonesOnOneGauge", 2, {3, 4, 5}, false, 0, false},
                      ShortRig{"ThreeZonesOnTwoGauges", 2, {3, 4, 5}, true, 2, false},
                      ShortRig{"TwoZonesOnAFourChannelSerialGauge", 4, {3, 4}, false, 0, false},
                      ShortRig{"TwoZonesOnTheAuxGaugeBehindAFourChannelSerialGauge", 4, {3, 4}, true, 2, true}),
    [](const ::testing::TestParamInfo<ShortRig>& info) { return std::string(info.param.name); });
