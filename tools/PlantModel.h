// CPlantModel: the building and fan behind a simulated instrument ("plant
// mode"), the same for the serial gauge (gaugesim), the data-acquisition box
// (CBoxModel) and the network gauge (CNetworkGaugeModel). The device feeds
// it the fan speeds it is commanded and asks it for its channel readings.
//
// The commanded fan speed gives a flow: flow per count times the speed
// above the gauges' "off" count 40, on the gauges' scale of 0-16127. A
// device whose fan command has another scale has its speed mapped onto that
// one first (off to off, full to full: a box's 12-bit 4095 is a gauge's
// 16127), so one flow per count gives the same building at full speed on
// every device. The flow moves towards the commanded one by the lag's
// fraction at each building reading; then
//   building (channel 1)   baseline +/- (flow / cb)^(1 / nb)   (- when depressurizing)
//   fan      (channel 2)   -(flow / C)^(1 / n) of the installed ring (the
//                          instrument reads the fan pressure negative; the
//                          program turns it)
//   zone     (channels 3-8) the zone's share of the building reading; the
//                          share is a tenth of the channel number unless set
//                          (channel 3 0.3, channel 4 0.4 ... channel 8 0.8),
//                          so that every zone reads apart from the others
// Each reading carries seeded normal noise. Flows are in cfm.
//
// The fan is the program's default fan, "Blower Door S (230V)", with the
// factory calibration the program has for it (kDefaultFanRings), the open
// fan installed. The program tells an instrument nothing of the ring, so the
// default building is one that the open fan measures at every target
// pressure of every standard, within the program's tolerance of 2 Pa (above
// the open fan's lowest trusted fan pressure, 25 Pa, at 8 Pa; within full
// speed at 67 Pa): a test run with the program's defaults needs no ring.
// Full speed stays below the program's building pressure limit (90 Pa), so
// that a fan driven past its target never stops a run. With the defaults
// (cb 600, nb 0.65, ring open, flow 0.65) 10 Pa takes a flow of 2680 and a
// fan pressure of 42 Pa, 65 Pa 9048 and 514 Pa; full speed gives a flow of
// 10457 and about 81 Pa. A tighter building ("plant cb 100") needs the
// rings the program asks for, each installed with "plant ring A", "plant
// ring B" ...
//
// Control lines (after the device's own word "plant"; "fanlog" is the
// device's own control line and calls TakeFanLog):
//   plant on|off
//   plant <key> <value>...         any of: cb <C> | nb <n> | baseline <Pa>
//       | noise <Pa> | seed <n> | dir P|D | flow <per count>
//       | ring open|A|B|C|D|E      the default fan's open fan or ring, with
//                                  the program's factory calibration
//       | ring <C> <n>             a fan and ring of that calibration
//       | lag <0-1> | zone <channel 3-8> <share 0-1>
//       | knob <speed>             the fan's own speed control turned by
//                                  hand to a speed on the gauges' scale, as
//                                  a technician does in a semi-automatic
//                                  test (no fan command is logged)
//   plant zone <channel>           "ok share=<share> p=<Pa>": that zone now
//   plant fault <kind> [after <n>] from the n-th next channel reading on
//       (default at once) until "plant clear":
//       silent     no command is answered
//       overrange  every channel reads beyond the range
//       zerofail   zeroing is begun but never completes
//       wrongsign  the fan pressure comes with the wrong sign
//   plant clear                    no plant fault
//   plant                          "ok flow=<flow> p1=<Pa> p2=<Pa>"
//   fanlog                         the fan speeds commanded since the last
//                                  "fanlog", in order and as the device
//                                  received them: "ok <speed>..."
// What a device counts as a channel reading (for "after"), what it sends
// for over-range and how it zeroes are in its own head comment.
#pragma once

#include <istream>
#include <map>
#include <random>
#include <string>
#include <vector>

class CPlantModel {
public:
    enum FaultKind { kNone, kSilent, kOverRange, kZeroFail, kWrongSign };

    // The gauges' fan command: at or below "off" the fan stands; "full" is
    // the program's highest gauge fan value.
    static constexpr int kGaugeFanOff = 40;
    static constexpr int kGaugeFanFull = 16127;
    // The box's 12-bit fan output, whose "off" is the gauges'.
    static constexpr int kBoxFanOff = 40;
    static constexpr int kBoxFanFull = 4095;

    static constexpr int kFirstZone = 3;
    static constexpr int kLastZone = 8;

    // The default fan's calibration, flow = C * (fan pressure)^n in cfm, of
    // the open fan (index 0) and rings A to E (1 to 5): the program's factory
    // calibration of its default fan, "Blower Door S (230V)" (fan code '4';
    // calc/FanCalibrationDialog.cpp, checked by tests/comm/PlantTests.cpp).
    struct Ring {
        const char* pszName;
        double dC;
        double dN;
    };
    static constexpr char kDefaultFanCode = '4';
    static constexpr int kDefaultFanRingCount = 6;
    static constexpr Ring kDefaultFanRings[kDefaultFanRingCount] = {
        {"open", 438.7, 0.4848}, {"A", 160.8, 0.4952}, {"B", 48.08, 0.4968},
        {"C", 11.36, 0.5157},    {"D", 7.246, 0.5032}, {"E", 2.802, 0.5166},
    };

    // The rest of a "plant ..." control line and its answer; nReadings is
    // the device's count of channel readings so far ("after" counts on).
    std::string Apply(std::istream& in, int nReadings);
    // The default fan's open fan or ring of that name ("open", "A" ... "E",
    // in either case); nullptr for any other.
    static const Ring* FindDefaultFanRing(const std::string& name);
    // The "fanlog" answer; the log starts again.
    std::string TakeFanLog();

    bool IsOn() const { return m_bOn; }
    // True when the plant is on and the fault acts from this reading on.
    bool Faulty(FaultKind kind, int nReadings) const
    {
        return m_bOn && m_fault == kind && nReadings >= m_nFaultAt;
    }

    // A fan command as the device received it (logged as given), on a scale
    // whose fan stands at nOff and runs full at nFull.
    void CommandFan(int nSpeed, int nOff, int nFull);

    // One channel reading with noise, in Pa: 1 the building (the plant
    // moves on first), 2 the fan, 3-8 a zone. Over-range gives
    // dOverRangePa on every channel. A negative nReadings reads without
    // plant faults (an instrument that the faults do not concern).
    double Read(int nChannel, int nReadings, double dOverRangePa);

    double Flow() const { return m_dFlow; }
    // The pressures of the moment without noise (building, fan as read).
    double Building() const;
    double Fan() const { return -FanMagnitude(); }
    double ZoneShare(int nChannel) const;

private:
    void Advance();
    double Noise();
    double FanMagnitude() const;

    bool m_bOn = false;
    double m_dCb = 600.0;          // building leakage coefficient
    double m_dNb = 0.65;           // building leakage exponent
    double m_dBaseline = 0.0;      // Pa
    double m_dNoise = 0.0;         // Pa, standard deviation
    bool m_bDepress = false;
    double m_dRingC = kDefaultFanRings[0].dC;  // the installed ring's calibration
    double m_dRingN = kDefaultFanRings[0].dN;
    double m_dFlowPerCount = 0.65;  // per count of the gauges' scale
    double m_dLag = 1.0;
    double m_dFlow = 0.0;
    double m_dCountsAboveOff = 0.0;  // the commanded speed on the gauges' scale
    std::map<int, double> m_zoneShares;  // set ones; the rest a tenth of the channel
    std::mt19937 m_random{1};
    FaultKind m_fault = kNone;
    int m_nFaultAt = 0;            // the reading from which the fault acts
    std::vector<int> m_fanLog;
};
