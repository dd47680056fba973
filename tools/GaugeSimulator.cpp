// gaugesim: a digital pressure gauge on a COM port, for tests and for people
// trying the program without an instrument.
//
//   gaugesim.exe <COM number> [-c "<control line>"]...
//
// It answers the serial gauge protocol: one-byte commands acknowledged by the
// command plus one, the memory map (constants at 0-35, 0x54 at 240, model at
// 243-247, channel count at 248, 249 and 250, serial at 251-252, calibration
// month, day and two-digit year at 253-255), channel readings from a
// configurable pressure source, autozero, fan speed, battery, firmware and
// the dash display. Control lines come from -c arguments and then from
// standard input, one per line; each is answered on standard output with a
// line that begins "ok" or "error". "ready COMn" is printed once the port is
// open. The simulator ends on "quit" or when standard input closes.
//
// Control lines:
//   model <text>                  five characters at most, zero-padded
//   channels <n> | mem249 <n> | mem250 <n> | serial <n> | battery <byte> | firmware <byte>
//   cal <month> <day> <two-digit year>
//   constant <0-11> <value>       stored in the 3-byte float format
//   poke <address> <byte>         any memory byte
//   pressure <1|2> <value>        a constant reading (before zeroing)
//   pressure <1|2> seq <v>...     values in turn, one per reading
//   pressure <1|2> ramp <start> <step>
//   zerodelay <ms>                time the autozero takes (default 30)
//   pace on|off                   send at the line rate of 9600 baud, 1.042 ms a byte
//   pace <ms>                     send one byte every <ms> milliseconds (a slow line)
//   fault <kind> <command|any> [skip [count [value]]]
//       silent   the command is ignored, as if it never arrived
//       badack   the acknowledgement is the command plus two, and the
//                command is dropped (no further bytes are awaited or sent)
//       drop     the byte in the middle of the reply is left out
//       unplug   half the reply is sent, then nothing more until "plug"
//       beyond   a channel reading of the given value (default 1300)
//       late     the part of the reply that ends the exchange (for command 16
//                the final 177, 176; for a one-part reply all of it) is sent
//                <value> ms late (default 310); meanwhile the gauge reads
//                nothing, so what the program sends waits on the line
//     The first <skip> matching commands pass; then <count> of them (0: all
//     from then on, the default 1) misbehave.
//   clear | plug | stats | log | quit
//     stats: rx=<bytes> fan=<value> zeros=<count> dash=<0|1> reenable=<count> readings=<count>
//     log: the command bytes received since the last "log"
//
// Plant mode ("plant on"): a building and a fan behind the gauge instead of
// the pressure sources, with the control lines "plant ..." and "fanlog" of
// tools/PlantModel.h. On this gauge:
//   fan scale   the speed of command 16 as received, 0-16127; a serial link
//               sends 40 for "off" (and for anything below 40), and the
//               plant's flow per count counts from there: flow per count
//               times (speed - 40)
//   channels    1 the building, 2 the fan pressure (negative); a reading of
//               either is a channel reading that "plant fault ... after"
//               counts, and a channel 1 reading moves the plant on
//   zones       none on this gauge: the program asks a gauge for channels 1
//               and 2 only (a gauge with "channels 4" gets no command for
//               channel 3 and fails that reading). Zones come from an
//               auxiliary gauge, below.
//   overrange   both channels read 1300 Pa (over the program's 1250)
//   zerofail    autozero (command 8) is acknowledged but never completes;
//               a good autozero leaves the readings as they are (the
//               sensors have no drift to take out)
//   command 3   the one-second averages are the building and fan pressures
//               of the moment, without noise
//
// Auxiliary gauges: zones for the program's auxiliary links. Behind a
// primary gauge of two channels the program numbers the channels of its next
// link 3 and 4 (then 5 and 6, 7 and 8) and reads them as zones; an auxiliary
// gauge answers on a port of its own, with the plant on reads the zones of
// this simulator's building on its channels 1 and 2, and takes no part in
// the fan (the program drives it through its primary gauge only) nor in the
// plant faults.
//   aux <COM number> start [<first zone>]
//                                  an auxiliary gauge on COMn whose channels
//                                  1 and 2 read zones <first zone> and the
//                                  next (default 3 and 4 for the first
//                                  auxiliary gauge, 5 and 6 for the second
//                                  ...); serial number 1235, 1236, ...
//   aux <COM number> <control line>
//                                  that gauge's own control line (model,
//                                  serial, fault, stats, log, ...; not
//                                  plant, fanlog or quit)
//
// With "box 2" or "box 8" as the first control line it is a data-acquisition
// box instead, with the control lines of tools/BoxModel.h.
//
// "gaugesim.exe net rq80|rq40 [port]" is a network gauge on 127.0.0.1
// instead, with the control lines of tools/NetworkGaugeModel.h.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/BoxModel.h"
#include "tools/GaugeFloat.h"
#include "tools/NetworkGaugeModel.h"
#include "tools/PlantModel.h"
#include "tools/SimulatorSupport.h"

namespace {

constexpr double kByteMs = 10.0 / 9.6;  // one start bit, eight data bits, one stop bit at 9600 baud
// Beyond the program's 1250 Pa range of a gauge, within its 5000 Pa limit.
constexpr double kOverRangePa = 1300.0;

void WaitUntil(double dDueMs)
{
    while (NowMs() < dDueMs) {
    }
}

struct Fault {
    enum Kind { kSilent, kBadAck, kDrop, kUnplug, kBeyond, kLate } kind = kSilent;
    int nCommand = -1;  // -1 any
    int nSkip = 0;
    int nCount = 1;     // 0 for ever
    double dValue = 1300.0;  // beyond: the reading; late: the delay in ms
};

constexpr double kDefaultLateMs = 310.0;

// The plant behind the gauges of one simulator: the primary gauge and any
// auxiliary ones serve their ports on threads of their own.
struct SharedPlant {
    std::mutex mutex;
    CPlantModel model;
};

class CGauge {
public:
    // nFirstChannel: the plant channel that channel 1 reads, channel 2 the
    // next; 1 for the primary gauge (building and fan), a zone for an
    // auxiliary one.
    CGauge(HANDLE hPort, SharedPlant& plant, int nFirstChannel)
        : m_hPort(hPort), m_plant(plant), m_nFirstChannel(nFirstChannel)
    {
        m_memory[240] = 0x54;
        Apply("model RQ40");
        Apply("channels 2");
        Apply("mem249 18");
        Apply("mem250 52");
        Apply("serial 1234");
        Apply("cal 3 5 19");
        const char* constants[12] = {"1.0", "0.0", "0.0", "1.0", "0.0", "0.0",
                                     "1.0", "0.0", "0.0", "1.0", "0.0", "0.0"};
        for (int i = 0; i < 12; ++i)
            Apply("constant " + std::to_string(i) + " " + constants[i]);
    }

    // One control line; the answer line.
    std::string Apply(const std::string& line);
    // Serves the port until quit; control lines are applied between exchanges.
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    struct Request {
        std::string line;
        std::string answer;
        bool bDone = false;
    };
    std::deque<Request*> m_requests;
    bool m_bQuit = false;

private:
    int ReadPortByte(int nTimeoutMs);
    void Send(std::vector<unsigned char> reply, double dReceivedMs);
    void ServeCommand(unsigned char nCommand, double dReceivedMs);
    Fault* TakeFault(unsigned char nCommand);
    // bFirst: the part with the command's acknowledgement; bFinal: the part
    // that ends the exchange.
    void SendWithFault(std::vector<unsigned char> reply, double dReceivedMs, unsigned char nCommand, Fault* pFault,
                       bool bFirst, bool bFinal);
    void ApplyPending();
    void AppendFloat(std::vector<unsigned char>& reply, double dValue);
    bool PlantOn();
    // A plant fault acts on the primary gauge only.
    bool PlantFaulty(CPlantModel::FaultKind kind);

    HANDLE m_hPort;
    int m_nReadTimeoutMs = -1;
    unsigned char m_memory[256] = {};
    unsigned char m_nBattery = 212;
    unsigned char m_nFirmware = 17;
    PressureSource m_sources[2];
    double m_dZero[2] = {};
    int m_nZeroDelayMs = 30;
    bool m_bPace = false;
    double m_dByteMs = kByteMs;
    double m_dLineFreeMs = 0.0;
    bool m_bUnplugged = false;
    std::vector<Fault> m_faults;
    unsigned long long m_nReceived = 0;
    int m_nFan = 0;
    int m_nZeros = 0;
    int m_bDash = 0;
    int m_nReenables = 0;
    int m_nReadings = 0;
    std::vector<int> m_log;
    Fault m_lastFault;
    SharedPlant& m_plant;
    const int m_nFirstChannel;
};

std::string CGauge::Apply(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    auto number = [&in](double& d) { return static_cast<bool>(in >> d); };
    auto byteArg = [&in](int& n) { return static_cast<bool>(in >> n) && n >= 0 && n <= 255; };
    int n = 0;
    double d = 0.0;
    if (word == "model") {
        std::string text;
        std::getline(in >> std::ws, text);
        if (text.size() > 5)
            return "error a model has five characters at most";
        for (int i = 0; i < 5; ++i)
            m_memory[243 + i] = i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : 0;
    } else if (word == "channels" || word == "mem249" || word == "mem250") {
        if (!byteArg(n))
            return "error expected a byte";
        m_memory[word == "channels" ? 248 : word == "mem249" ? 249 : 250] = static_cast<unsigned char>(n);
    } else if (word == "serial") {
        if (!(in >> n) || n < 0 || n > 65535)
            return "error expected a serial number 0-65535";
        m_memory[251] = static_cast<unsigned char>(n & 0xFF);
        m_memory[252] = static_cast<unsigned char>(n >> 8);
    } else if (word == "cal") {
        int nYear = 0;
        const std::string error = ApplyCalibrationLine(in, m_memory, nYear);
        if (!error.empty())
            return error;
    } else if (word == "constant") {
        unsigned char bytes[3];
        if (!(in >> n) || n < 0 || n > 11 || !number(d) || !EncodeGaugeFloat(static_cast<float>(d), bytes))
            return "error expected constant index and value";
        for (int i = 0; i < 3; ++i)
            m_memory[3 * n + i] = bytes[i];
    } else if (word == "poke") {
        int nAddress;
        if (!(in >> nAddress) || nAddress < 0 || nAddress > 255 || !byteArg(n))
            return "error expected address and byte";
        m_memory[nAddress] = static_cast<unsigned char>(n);
    } else if (word == "battery" || word == "firmware") {
        if (!byteArg(n))
            return "error expected a byte";
        (word == "battery" ? m_nBattery : m_nFirmware) = static_cast<unsigned char>(n);
    } else if (word == "pressure") {
        const std::string error = ApplyPressureLine(in, m_sources, m_dZero);
        if (!error.empty())
            return error;
    } else if (word == "zerodelay") {
        if (!(in >> n) || n < 0)
            return "error expected milliseconds";
        m_nZeroDelayMs = n;
    } else if (word == "pace") {
        std::string onOff;
        in >> onOff;
        const double dMs = std::atof(onOff.c_str());
        m_bPace = onOff == "on" || dMs > 0.0;
        m_dByteMs = dMs > 0.0 ? dMs : kByteMs;
    } else if (word == "fault") {
        std::string kind, command;
        Fault fault;
        if (!(in >> kind >> command))
            return "error expected kind and command";
        if (kind == "silent") fault.kind = Fault::kSilent;
        else if (kind == "badack") fault.kind = Fault::kBadAck;
        else if (kind == "drop") fault.kind = Fault::kDrop;
        else if (kind == "unplug") fault.kind = Fault::kUnplug;
        else if (kind == "beyond") fault.kind = Fault::kBeyond;
        else if (kind == "late") fault.kind = Fault::kLate;
        else return "error unknown fault " + kind;
        if (fault.kind == Fault::kLate)
            fault.dValue = kDefaultLateMs;
        fault.nCommand = command == "any" ? -1 : std::atoi(command.c_str());
        int nSkip = 0, nCount = 0;
        if (in >> nSkip) {
            fault.nSkip = nSkip;
            if (in >> nCount) {
                fault.nCount = nCount;
                number(fault.dValue);
            }
        }
        m_faults.push_back(fault);
    } else if (word == "clear") {
        m_faults.clear();
    } else if (word == "plug") {
        m_bUnplugged = false;
    } else if (word == "stats") {
        std::ostringstream out;
        out << "ok rx=" << m_nReceived << " fan=" << m_nFan << " zeros=" << m_nZeros << " dash=" << m_bDash
            << " reenable=" << m_nReenables << " readings=" << m_nReadings;
        return out.str();
    } else if (word == "log") {
        std::ostringstream out;
        out << "ok";
        for (int nCommand : m_log)
            out << ' ' << nCommand;
        m_log.clear();
        return out.str();
    } else if (word == "plant" || word == "fanlog") {
        if (m_nFirstChannel != 1)
            return "error the plant is set through the primary gauge";
        std::lock_guard<std::mutex> lock(m_plant.mutex);
        return word == "plant" ? m_plant.model.Apply(in, m_nReadings) : m_plant.model.TakeFanLog();
    } else if (word == "quit") {
        m_bQuit = true;
    } else {
        return "error unknown control " + word;
    }
    return "ok";
}

int CGauge::ReadPortByte(int nTimeoutMs)
{
    const int nByte = ReadSimulatorPortByte(m_hPort, nTimeoutMs, m_nReadTimeoutMs);
    if (nByte >= 0)
        ++m_nReceived;
    return nByte;
}

void CGauge::Send(std::vector<unsigned char> reply, double dReceivedMs)
{
    if (reply.empty())
        return;
    DWORD nWritten = 0;
    if (!m_bPace) {
        WriteFile(m_hPort, reply.data(), static_cast<DWORD>(reply.size()), &nWritten, nullptr);
        return;
    }
    // The byte that asked took one byte time to arrive; each byte of the
    // answer leaves when it would have been fully on the line.
    double dStart = dReceivedMs + m_dByteMs;
    if (dStart < m_dLineFreeMs)
        dStart = m_dLineFreeMs;
    for (size_t i = 0; i < reply.size(); ++i) {
        WaitUntil(dStart + m_dByteMs * static_cast<double>(i + 1));
        WriteFile(m_hPort, &reply[i], 1, &nWritten, nullptr);
    }
    m_dLineFreeMs = dStart + m_dByteMs * static_cast<double>(reply.size());
}

Fault* CGauge::TakeFault(unsigned char nCommand)
{
    for (size_t i = 0; i < m_faults.size(); ++i) {
        Fault& fault = m_faults[i];
        if (fault.nCommand != -1 && fault.nCommand != nCommand)
            continue;
        if (fault.nSkip > 0) {
            --fault.nSkip;
            continue;
        }
        if (fault.nCount == 0)
            return &fault;
        // The last use of a counted fault: hand out a copy and forget it.
        if (--fault.nCount == 0) {
            m_lastFault = fault;
            m_faults.erase(m_faults.begin() + static_cast<std::ptrdiff_t>(i));
            return &m_lastFault;
        }
        return &fault;
    }
    return nullptr;
}

void CGauge::SendWithFault(std::vector<unsigned char> reply, double dReceivedMs, unsigned char nCommand,
                           Fault* pFault, bool bFirst, bool bFinal)
{
    if (pFault != nullptr && !reply.empty()) {
        if (pFault->kind == Fault::kBadAck && bFirst)
            reply[0] = static_cast<unsigned char>(nCommand + 2);
        if (pFault->kind == Fault::kDrop && bFinal)
            reply.erase(reply.begin() + static_cast<std::ptrdiff_t>(reply.size() / 2));
        if (pFault->kind == Fault::kLate && bFinal && pFault->dValue > 0.0) {
            Sleep(static_cast<DWORD>(pFault->dValue));
            // Paced, the late part leaves as if the gauge began it now.
            dReceivedMs = NowMs() - m_dByteMs;
        }
        if (pFault->kind == Fault::kUnplug && bFinal) {
            reply.resize(reply.size() > 1 ? 2 : 1);
            Send(reply, dReceivedMs);
            m_bUnplugged = true;
            return;
        }
    }
    Send(reply, dReceivedMs);
}

void CGauge::AppendFloat(std::vector<unsigned char>& reply, double dValue)
{
    unsigned char bytes[3] = {};
    EncodeGaugeFloat(static_cast<float>(dValue), bytes);
    reply.insert(reply.end(), bytes, bytes + 3);
}

bool CGauge::PlantOn()
{
    std::lock_guard<std::mutex> lock(m_plant.mutex);
    return m_plant.model.IsOn();
}

bool CGauge::PlantFaulty(CPlantModel::FaultKind kind)
{
    std::lock_guard<std::mutex> lock(m_plant.mutex);
    return m_nFirstChannel == 1 && m_plant.model.Faulty(kind, m_nReadings);
}

void CGauge::ServeCommand(unsigned char nCommand, double dReceivedMs)
{
    m_log.push_back(nCommand);
    if (PlantFaulty(CPlantModel::kSilent))
        return;
    Fault* pFault = TakeFault(nCommand);
    if (pFault != nullptr && pFault->kind == Fault::kSilent)
        return;
    const unsigned char nAck = static_cast<unsigned char>(nCommand + 1);
    // The parts of an exchange that take further bytes from the program.
    auto awaitByte = [this](double& dAtMs) {
        const int nByte = ReadPortByte(1000);
        dAtMs = NowMs();
        return nByte;
    };
    // A gauge that garbled its acknowledgement drops the command.
    auto abandoned = [pFault] { return pFault != nullptr && pFault->kind == Fault::kBadAck; };
    switch (nCommand) {
    case 0x81:
        SendWithFault({0x82}, dReceivedMs, nCommand, pFault, true, true);
        break;
    case 1:
    case 2: {
        const int nChannel = nCommand - 1;
        double dValue = m_sources[nChannel].Take() - m_dZero[nChannel];
        {
            std::lock_guard<std::mutex> lock(m_plant.mutex);
            // An auxiliary gauge reads its zones without the primary's faults.
            if (m_plant.model.IsOn())
                dValue = m_plant.model.Read(m_nFirstChannel + nChannel, m_nFirstChannel == 1 ? m_nReadings : -1,
                                            kOverRangePa);
        }
        if (pFault != nullptr && pFault->kind == Fault::kBeyond)
            dValue = pFault->dValue;
        ++m_nReadings;
        std::vector<unsigned char> reply{nAck};
        AppendFloat(reply, dValue);
        SendWithFault(reply, dReceivedMs, nCommand, pFault, true, true);
        break;
    }
    case 3: {
        std::vector<unsigned char> reply{nAck};
        double dAverages[2] = {m_sources[0].Current() - m_dZero[0], m_sources[1].Current() - m_dZero[1]};
        {
            std::lock_guard<std::mutex> lock(m_plant.mutex);
            const CPlantModel& plant = m_plant.model;
            if (plant.IsOn() && m_nFirstChannel == 1) {
                dAverages[0] = plant.Building();
                dAverages[1] = plant.Fan();
            } else if (plant.IsOn()) {
                dAverages[0] = plant.ZoneShare(m_nFirstChannel) * plant.Building();
                dAverages[1] = plant.ZoneShare(m_nFirstChannel + 1) * plant.Building();
            }
        }
        AppendFloat(reply, dAverages[0]);
        AppendFloat(reply, dAverages[1]);
        SendWithFault(reply, dReceivedMs, nCommand, pFault, true, true);
        break;
    }
    case 6:
        SendWithFault({nAck, m_nFirmware}, dReceivedMs, nCommand, pFault, true, true);
        break;
    case 7:
        SendWithFault({nAck, m_nBattery}, dReceivedMs, nCommand, pFault, true, true);
        break;
    case 8: {
        SendWithFault({nAck}, dReceivedMs, nCommand, pFault, true, false);
        if (m_bUnplugged || abandoned())
            break;
        if (PlantFaulty(CPlantModel::kZeroFail))
            break;
        Sleep(static_cast<DWORD>(m_nZeroDelayMs));
        const bool bPlantOn = PlantOn();
        for (int i = 0; i < 2 && !bPlantOn; ++i)
            m_dZero[i] = m_sources[i].Current();
        ++m_nZeros;
        SendWithFault({0, 0, 0, 0}, NowMs() - kByteMs, nCommand, pFault, false, true);
        break;
    }
    case 10:
        ++m_nReenables;
        SendWithFault({nAck}, dReceivedMs, nCommand, pFault, true, true);
        break;
    case 11:
    case 12:
        m_bDash = nCommand == 11;
        SendWithFault({nAck}, dReceivedMs, nCommand, pFault, true, true);
        break;
    case 16: {
        SendWithFault({nAck}, dReceivedMs, nCommand, pFault, true, false);
        if (abandoned())
            break;
        double dAt = 0.0;
        const int nLow = awaitByte(dAt);
        if (nLow < 0)
            break;
        Send({static_cast<unsigned char>(nLow + 1)}, dAt);
        const int nHigh = awaitByte(dAt);
        if (nHigh < 0)
            break;
        Send({static_cast<unsigned char>(nHigh + 1)}, dAt);
        if (awaitByte(dAt) != 176)
            break;
        m_nFan = nHigh * 256 + nLow;
        // The program drives the fan through its primary gauge only.
        if (m_nFirstChannel == 1) {
            std::lock_guard<std::mutex> lock(m_plant.mutex);
            m_plant.model.CommandFan(m_nFan, CPlantModel::kGaugeFanOff, CPlantModel::kGaugeFanFull);
        }
        SendWithFault({177, 176}, dAt, nCommand, pFault, false, true);
        break;
    }
    case 32: {
        SendWithFault({nAck}, dReceivedMs, nCommand, pFault, true, false);
        if (abandoned())
            break;
        double dAt = 0.0;
        const int nAddress = awaitByte(dAt);
        if (nAddress < 0)
            break;
        SendWithFault({static_cast<unsigned char>(nAddress + 1), m_memory[nAddress]}, dAt,
                      nCommand, pFault, false, true);
        break;
    }
    default:
        break;  // not a command of this gauge: no answer
    }
}

void CGauge::ApplyPending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    while (!m_requests.empty()) {
        Request* pRequest = m_requests.front();
        m_requests.pop_front();
        pRequest->answer = Apply(pRequest->line);
        pRequest->bDone = true;
    }
    m_changed.notify_all();
}

void CGauge::Run()
{
    for (;;) {
        ApplyPending();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bQuit)
                return;
        }
        const int nByte = ReadPortByte(20);
        if (nByte < 0 || m_bUnplugged)
            continue;
        ServeCommand(static_cast<unsigned char>(nByte), NowMs());
    }
}

// One control line for a gauge that serves its port, applied between its
// exchanges; the answer line.
std::string Submit(CGauge& gauge, const std::string& line, bool& bQuit)
{
    CGauge::Request request;
    request.line = line;
    std::unique_lock<std::mutex> lock(gauge.m_mutex);
    gauge.m_requests.push_back(&request);
    gauge.m_changed.wait(lock, [&request] { return request.bDone; });
    bQuit = gauge.m_bQuit;
    return request.answer;
}

// The auxiliary gauges of the simulator: each serves a port of its own on a
// thread of its own, and with the plant on its channels read two zones.
class CAuxiliaryGauges {
public:
    explicit CAuxiliaryGauges(SharedPlant& plant) : m_plant(plant) {}
    ~CAuxiliaryGauges() { Stop(); }
    CAuxiliaryGauges(const CAuxiliaryGauges&) = delete;
    CAuxiliaryGauges& operator=(const CAuxiliaryGauges&) = delete;

    // The rest of an "aux <COM number> ..." control line; the answer line.
    std::string Apply(std::istream& in);
    void Stop();

private:
    struct Auxiliary {
        int nComNumber = 0;
        HANDLE hPort = nullptr;
        std::unique_ptr<CGauge> pGauge;
        std::thread thread;
    };

    SharedPlant& m_plant;
    std::vector<std::unique_ptr<Auxiliary>> m_gauges;
};

std::string CAuxiliaryGauges::Apply(std::istream& in)
{
    int nComNumber = 0;
    std::string word;
    if (!(in >> nComNumber) || nComNumber <= 0 || !(in >> word))
        return "error expected aux <COM number> start [<first zone>] or aux <COM number> <control line>";
    Auxiliary* pFound = nullptr;
    for (const std::unique_ptr<Auxiliary>& pAuxiliary : m_gauges)
        if (pAuxiliary->nComNumber == nComNumber)
            pFound = pAuxiliary.get();
    if (word != "start") {
        if (pFound == nullptr)
            return "error no auxiliary gauge on COM" + std::to_string(nComNumber);
        if (word == "quit")
            return "error quit ends the whole simulator";
        std::string rest;
        std::getline(in, rest);
        bool bQuit = false;
        return Submit(*pFound->pGauge, word + rest, bQuit);
    }
    if (pFound != nullptr)
        return "error COM" + std::to_string(nComNumber) + " has an auxiliary gauge already";
    // Behind a primary gauge of two channels the program numbers the zones
    // of its first auxiliary gauge 3 and 4, of the next 5 and 6.
    int nFirstZone = CPlantModel::kFirstZone + 2 * static_cast<int>(m_gauges.size());
    std::string zone;
    if (in >> zone)
        nFirstZone = std::atoi(zone.c_str());
    if (nFirstZone < CPlantModel::kFirstZone || nFirstZone + 1 > CPlantModel::kLastZone)
        return "error the zones of an auxiliary gauge are two of channels 3-8";
    DWORD nError = 0;
    HANDLE hPort = OpenSimulatorPort(nComNumber, nError);
    if (hPort == nullptr)
        return "error cannot open COM" + std::to_string(nComNumber) + " (" + std::to_string(nError) + ")";
    auto pAuxiliary = std::make_unique<Auxiliary>();
    pAuxiliary->nComNumber = nComNumber;
    pAuxiliary->hPort = hPort;
    pAuxiliary->pGauge = std::make_unique<CGauge>(hPort, m_plant, nFirstZone);
    // A serial number of its own, so that the program's captions tell the gauges apart.
    pAuxiliary->pGauge->Apply("serial " + std::to_string(1235 + m_gauges.size()));
    pAuxiliary->thread = std::thread(&CGauge::Run, pAuxiliary->pGauge.get());
    m_gauges.push_back(std::move(pAuxiliary));
    return "ok";
}

void CAuxiliaryGauges::Stop()
{
    for (const std::unique_ptr<Auxiliary>& pAuxiliary : m_gauges) {
        {
            std::lock_guard<std::mutex> lock(pAuxiliary->pGauge->m_mutex);
            pAuxiliary->pGauge->m_bQuit = true;
        }
        if (pAuxiliary->thread.joinable())
            pAuxiliary->thread.join();
        CloseHandle(pAuxiliary->hPort);
    }
    m_gauges.clear();
}

// A control line for the primary gauge or, beginning "aux", for an
// auxiliary one.
bool IsAuxiliaryLine(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    return in >> word && word == "aux";
}

std::string ApplyAuxiliaryLine(CAuxiliaryGauges& auxiliaries, const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    return auxiliaries.Apply(in);
}

// Hands each line of standard input to its gauge and prints its answer.
void ReadControlLines(CGauge& gauge, CAuxiliaryGauges& auxiliaries)
{
    ForEachInputLine([&gauge, &auxiliaries](const std::string& line) {
        bool bQuit = false;
        const std::string answer =
            IsAuxiliaryLine(line) ? ApplyAuxiliaryLine(auxiliaries, line) : Submit(gauge, line, bQuit);
        WriteOutputLine(answer);
        return !bQuit;
    });
    // Quit, or whoever started the simulator is gone.
    std::lock_guard<std::mutex> lock(gauge.m_mutex);
    gauge.m_bQuit = true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring(argv[1]) == L"net")
        return RunNetworkGaugeModel(argc, argv);
    if (argc < 2 || _wtoi(argv[1]) <= 0) {
        std::fputs("usage: gaugesim <COM number> [-c \"control line\"]...\n", stderr);
        return 1;
    }
    const int nComNumber = _wtoi(argv[1]);
    if (argc > 3 && std::wstring(argv[2]) == L"-c" && std::wstring(argv[3]).rfind(L"box", 0) == 0)
        return RunBoxSimulator(nComNumber, argc - 2, argv + 2);
    DWORD nError = 0;
    HANDLE hPort = OpenSimulatorPort(nComNumber, nError);
    if (hPort == nullptr) {
        WriteOutputLine("error cannot open COM" + std::to_string(nComNumber) + " (" + std::to_string(nError) + ")");
        return 2;
    }

    SharedPlant plant;
    CGauge gauge(hPort, plant, 1);
    CAuxiliaryGauges auxiliaries(plant);
    if (!ApplyControlArguments(argc, argv, 2, [&gauge, &auxiliaries](const std::string& line) {
            return IsAuxiliaryLine(line) ? ApplyAuxiliaryLine(auxiliaries, line) : gauge.Apply(line);
        }))
        return 1;
    WriteOutputLine("ready COM" + std::to_string(nComNumber));
    std::thread control(ReadControlLines, std::ref(gauge), std::ref(auxiliaries));
    gauge.Run();
    // Quitting comes from the control thread, which ends after its answer.
    control.join();
    auxiliaries.Stop();
    CloseHandle(hPort);
    return 0;
}
