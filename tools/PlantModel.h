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
//   fan      (channel 2)   -(flow / C)^(1 / n) of the installed ring, whose C
//                          and n are the program's own fan calibration for
//                          that fan and ring (the instrument reads the fan
//                          pressure negative; the program turns it)
//   zone     (channels 3-8) the zone's share of the building reading; the
//                          share is a tenth of the channel number unless set
//                          (channel 3 0.3, channel 4 0.4 ... channel 8 0.8),
//                          so that every zone reads apart from the others
// Each reading carries seeded normal noise. With the defaults (cb 100,
// nb 0.65, ring 500 0.5, flow 0.2) full speed gives a flow of 3217, a
// building of about 209 Pa and a fan pressure of 41 Pa; "flow 0.1" gives
// 1609, about 72 Pa and 10 Pa, "flow 0.09" about 61 Pa.
//
// Control lines (after the device's own word "plant"; "fanlog" is the
// device's own control line and calls TakeFanLog):
//   plant on|off
//   plant <key> <value>...         any of: cb <C> | nb <n> | baseline <Pa>
//       | noise <Pa> | seed <n> | dir P|D | ring <C> <n> | flow <per count>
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

    // The rest of a "plant ..." control line and its answer; nReadings is
    // the device's count of channel readings so far ("after" counts on).
    std::string Apply(std::istream& in, int nReadings);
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
    double m_dCb = 100.0;          // building leakage coefficient
    double m_dNb = 0.65;           // building leakage exponent
    double m_dBaseline = 0.0;      // Pa
    double m_dNoise = 0.0;         // Pa, standard deviation
    bool m_bDepress = false;
    double m_dRingC = 500.0;       // the installed ring's calibration
    double m_dRingN = 0.5;
    double m_dFlowPerCount = 0.2;  // per count of the gauges' scale
    double m_dLag = 1.0;
    double m_dFlow = 0.0;
    double m_dCountsAboveOff = 0.0;  // the commanded speed on the gauges' scale
    std::map<int, double> m_zoneShares;  // set ones; the rest a tenth of the channel
    std::mt19937 m_random{1};
    FaultKind m_fault = kNone;
    int m_nFaultAt = 0;            // the reading from which the fault acts
    std::vector<int> m_fanLog;
};
