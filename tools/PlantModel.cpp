/*
 * Models a building and fan behind a gauge: commanded fan counts drive a lagging airflow, and
 * channel 1 (building), 2 (fan, negative) and zone channels are read from that flow. Apply parses
 * the "plant" control words, CommandFan logs each fan command and sets the target, and Read serves
 * readings and steps the flow. Faults are tied to the caller's running count of readings.
 */
#include "tools/PlantModel.h"

#include <algorithm>

#include <cctype>
#include <cmath>
#include <sstream>

// With no words it reports flow and both pressures. Otherwise "fault" and "clear" take the whole
// line, and any other line is a run of settings such as "on dir D cb 0.01". The first bad word
// returns an error, but the settings before it on that line stay applied.
std::string CPlantModel::Apply(std::istream& in, int nReadings)
{
    std::string key;
    if (!(in >> key)) {
        std::ostringstream out;
        out << "ok flow=" << m_dFlow << " p1=" << Building() << " p2=" << Fan();
        return out.str();
    }
    if (key == "fault") {
        std::string kind, after;
        int nAfter = 0;
        in >> kind;
        // "after <n>" is optional, and any other word there is an error. With 12 readings taken
        // and "after 3", the fault is set to start at 15.
        if (in >> after && (after != "after" || !(in >> nAfter) || nAfter < 0))
            return "error expected after <readings>";
        if (kind == "silent") m_fault = kSilent;
        else if (kind == "overrange") m_fault = kOverRange;
        else if (kind == "zerofail") m_fault = kZeroFail;
        else if (kind == "wrongsign") m_fault = kWrongSign;
        else return "error unknown plant fault " + kind;
        m_nFaultAt = nReadings + nAfter;
        return "ok";
    }
    if (key == "clear") {
        m_fault = kNone;
        return "ok";
    }
    // A failed read leaves key empty, which ends the loop. bFirst is true only for the line's
    // first word.
    for (bool bFirst = true; !key.empty(); key.clear(), in >> key, bFirst = false) {
        double d = 0.0;
        if (key == "on" || key == "off") {
            m_bOn = key == "on";
            continue;
        }
        if (key == "dir") {
            std::string direction;
            in >> direction;
            if (direction != "P" && direction != "D")
                return "error expected dir P or D";
            m_bDepress = direction == "D";
            continue;
        }
        if (key == "ring") {
            std::string first;
            in >> first;
            const Ring* pNamed = FindDefaultFanRing(first);
            if (pNamed != nullptr) {
                m_dRingC = pNamed->dC;
                m_dRingN = pNamed->dN;
                continue;
            }
            std::istringstream number(first);
            double dC = 0.0, dN = 0.0;
            if (!(number >> dC) || !number.eof() || !(in >> dN) || dC <= 0.0 || dN <= 0.0)
                return "error expected ring open|A|B|C|D|E or ring C and n above 0";
            m_dRingC = dC;
            m_dRingN = dN;
            continue;
        }
        if (key == "zone") {
            int nChannel = 0;
            if (!(in >> nChannel) || nChannel < kFirstZone || nChannel > kLastZone)
                return "error expected a zone channel 3-8";
            std::string share;
            // A bare "zone <n>" is a query only when it is the first word, for example "zone 4"
            // reports the share and the pressure.
            if (!(in >> share)) {
                if (!bFirst)
                    return "error expected a zone share";
                std::ostringstream out;
                out << "ok share=" << ZoneShare(nChannel) << " p=" << ZoneShare(nChannel) * Building();
                return out.str();
            }
            std::istringstream value(share);
            if (!(value >> d) || !value.eof() || d < 0.0 || d > 1.0)
                return "error expected a zone share 0-1";
            m_zoneShares[nChannel] = d;
            continue;
        }
        // Each remaining key takes one number. A value outside its key's range also ends in "error
        // bad plant".
        if (!(in >> d))
            return "error expected a value after " + key;
        if (key == "cb" && d > 0.0) m_dCb = d;
        else if (key == "nb" && d > 0.0) m_dNb = d;
        else if (key == "baseline") m_dBaseline = d;
        else if (key == "noise" && d >= 0.0) m_dNoise = d;
        else if (key == "seed") m_random.seed(static_cast<unsigned>(d));
        else if (key == "flow" && d > 0.0) m_dFlowPerCount = d;
        else if (key == "lag" && d > 0.0 && d <= 1.0) m_dLag = d;
        else if (key == "knob" && d >= 0.0 && d <= kGaugeFanFull) m_dCountsAboveOff = std::max(0.0, d - kGaugeFanOff);
        else return "error bad plant " + key;
    }
    return "ok";
}

const CPlantModel::Ring* CPlantModel::FindDefaultFanRing(const std::string& name)
{
    // "a" as well as "A": the program shows the rings in capitals, a person
    // may type either.
    for (const Ring& ring : kDefaultFanRings) {
        const std::string ringName = ring.pszName;
        if (ringName.size() == name.size() &&
            std::equal(ringName.begin(), ringName.end(), name.begin(), [](char a, char b) {
                // The cast to unsigned char keeps std::tolower defined for chars with the high bit
                // set.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return &ring;
    }
    return nullptr;
}

std::string CPlantModel::TakeFanLog()
{
    std::ostringstream out;
    out << "ok";
    for (int nSpeed : m_fanLog)
        out << ' ' << nSpeed;
    // Each call returns only the commands logged since the previous call.
    m_fanLog.clear();
    return out.str();
}

void CPlantModel::CommandFan(int nSpeed, int nOff, int nFull)
{
    m_fanLog.push_back(nSpeed);
    // Exact on the gauges' own scale: an integer times the span over itself.
    m_dCountsAboveOff = nSpeed > nOff ? static_cast<double>(nSpeed - nOff) * (kGaugeFanFull - kGaugeFanOff) /
                                            static_cast<double>(nFull - nOff)
                                      : 0.0;
}

void CPlantModel::Advance()
{
    // This is a first-order lag toward the flow per count times the counts. With lag 0.5, a flow
    // of 0 and a target of 100, the flow goes 50, then 75.
    m_dFlow += m_dLag * (m_dFlowPerCount * m_dCountsAboveOff - m_dFlow);
}

double CPlantModel::Noise()
{
    // With no noise it returns 0 without drawing from the random engine.
    if (m_dNoise <= 0.0)
        return 0.0;
    return std::normal_distribution<double>(0.0, m_dNoise)(m_random);
}

double CPlantModel::Building() const
{
    // The flow is inverted as flow = cb * p^nb, and the result is negated when depressurizing.
    return m_dBaseline + (m_bDepress ? -1.0 : 1.0) * std::pow(m_dFlow / m_dCb, 1.0 / m_dNb);
}

double CPlantModel::FanMagnitude() const
{
    return std::pow(m_dFlow / m_dRingC, 1.0 / m_dRingN);
}

double CPlantModel::ZoneShare(int nChannel) const
{
    const auto share = m_zoneShares.find(nChannel);
    // The default share is the channel over ten, so channel 3 gets 0.3.
    return share != m_zoneShares.end() ? share->second : nChannel / 10.0;
}

double CPlantModel::Read(int nChannel, int nReadings, double dOverRangePa)
{
    // Overrange takes precedence over every channel.
    if (Faulty(kOverRange, nReadings))
        return dOverRangePa;
    if (nChannel == 1) {
        // Only channel 1 advances the flow, so channel 2 and the zones read the flow as the last
        // building reading left it.
        Advance();
        return Building() + Noise();
    }
    if (nChannel == 2) {
        const double dFan = FanMagnitude() + Noise();
        // Under the wrong-sign fault the fan pressure comes back positive.
        return Faulty(kWrongSign, nReadings) ? dFan : -dFan;
    }
    return ZoneShare(nChannel) * Building() + Noise();
}
