/*
 * Simulates a serial measuring box on a COM port. A server thread reads command bytes, decodes an
 * operation, address and range from each, and answers from a shared State; text control lines,
 * from the command line and from standard input, change that State under one mutex. Dispatch
 * copies the settings it needs under the lock and answers without holding it, so control lines are
 * still taken while a zero's delay runs. Each answer goes out one byte at a time: the first at
 * once, every further one only after the program sends 0xCC. Start opens the port and starts the
 * thread, and Stop or the destructor ends both.
 */
#include "tools/BoxModel.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tools/SimulatorSupport.h"

namespace {

// The byte the program sends to ask for the next byte of an answer. Any other byte received
// mid-answer ends the exchange.
constexpr unsigned char kNextByte = 0xCC;
// How long an exchange waits for each data byte or 0xCC request before it is abandoned.
constexpr int kExchangeByteTimeoutMs = 1000;
// Beyond the full count of either range at a gain of 1: the box answers 4095.
constexpr double kPlantOverRangePa = 5000.0;

// strtol with base 0, so "0x1F" is read as hex and a leading 0 as octal. Trailing characters or an
// empty word give false.
bool ParseInteger(const std::string& word, long& nValue)
{
    if (word.empty())
        return false;
    char* pEnd = nullptr;
    nValue = std::strtol(word.c_str(), &pEnd, 0);
    // pEnd stops at the first character strtol could not use. Anything left makes the word
    // invalid.
    return *pEnd == '\0';
}

bool ParseNumber(const std::string& word, double& dValue)
{
    if (word.empty())
        return false;
    char* pEnd = nullptr;
    dValue = std::strtod(word.c_str(), &pEnd);
    // NaN and infinities are refused, as well as trailing characters.
    return *pEnd == '\0' && std::isfinite(dValue);
}

// Seven decimal digits packed into four bytes: one in the low half of the
// first, two in each of the others.
std::vector<unsigned char> PackDigits(long nValue)
{
    // The value is clamped to what seven digits hold. For example, 4321 gives digits 0,0,0,4,3,2,1
    // and the bytes 00 00 43 21 (hex).
    if (nValue < 0)
        nValue = 0;
    if (nValue > 9999999)
        nValue = 9999999;
    int nDigit[7];
    for (int i = 6; i >= 0; --i) {
        nDigit[i] = static_cast<int>(nValue % 10);
        nValue /= 10;
    }
    return {static_cast<unsigned char>(nDigit[0]), static_cast<unsigned char>(nDigit[1] << 4 | nDigit[2]),
            static_cast<unsigned char>(nDigit[3] << 4 | nDigit[4]),
            static_cast<unsigned char>(nDigit[5] << 4 | nDigit[6])};
}

// Status and data byte of a channel answer; nHighMask selects the status
// bits that carry the high part of the magnitude.
std::vector<unsigned char> ChannelAnswer(long nSigned, int nHighMask, bool bLowBattery)
{
    // With mask 0x0F (reads) the limit is 4095; with 0x3F (zeros) it is 16383. A larger magnitude
    // is clipped, not wrapped.
    const long nLimit = nHighMask * 256L + 255L;
    long nMagnitude = std::labs(nSigned);
    if (nMagnitude > nLimit)
        nMagnitude = nLimit;
    // Example: -300 is 0x12C, which gives status 0x01 | 0x80 = 0x81 and data 0x2C. 0x40 adds the
    // low-battery flag.
    unsigned char nStatus = static_cast<unsigned char>((nMagnitude >> 8) & nHighMask);
    if (bLowBattery)
        nStatus |= 0x40;
    if (nSigned < 0)
        nStatus |= 0x80;
    return {nStatus, static_cast<unsigned char>(nMagnitude & 0xFF)};
}

// The channel at an address: 1-8 from the other end on a box of more than two.
int ChannelAtAddress(int nAddress, int nBoxChannels)
{
    // On an eight-channel box, address 1 is channel 8 and address 8 is channel 1. Addresses above
    // 8, and every address on a two-channel box, map to themselves.
    return nBoxChannels > 2 && nAddress <= 8 ? 9 - nAddress : nAddress;
}

}  // namespace

// Defaults: 8 channels (register 18), serial 4321 (register 19), date 30519 (register 20), volts
// 500000 (register 21), and gain 1.0 in both ranges for addresses 1-8 and for the box gain at
// index 17.
CBoxModel::CBoxModel()
{
    Control("box 8");
    Control("serial 4321");
    Control("date 30519");
    Control("volts 5.0");
    for (int nAddress : {1, 2, 3, 4, 5, 6, 7, 8, 17})
        m_state.dGains[nAddress][0] = m_state.dGains[nAddress][1] = 1.0;
}

CBoxModel::~CBoxModel()
{
    Stop();
}

bool CBoxModel::Start(int nComNumber, DWORD& nError)
{
    // Restarting first ends any running thread and closes its port, so one object never serves two
    // ports.
    Stop();
    HANDLE hPort = OpenSimulatorPort(nComNumber, nError);
    if (hPort == nullptr)
        return false;
    m_hPort = hPort;
    m_nReadTimeoutMs = -1;
    m_bStop = false;
    // The thread starts only after the port handle and stop flag are set, because Serve reads both
    // at once.
    m_thread = std::thread(&CBoxModel::Serve, this);
    return true;
}

void CBoxModel::Stop()
{
    // The thread is stopped before the handle is closed, since Serve reads and writes through
    // m_hPort.
    StopServerThread(m_bStop, m_thread);
    if (m_hPort != nullptr)
        CloseHandle(m_hPort);
    m_hPort = nullptr;
}

std::string CBoxModel::Control(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty())
        return "error empty control line";
    const std::string& command = words[0];
    const size_t nArgs = words.size() - 1;
    long n = 0, nValue = 0;
    double d0 = 0.0, d1 = 0.0;

    // The lock is held for the rest of the command, so the server thread never sees a half-applied
    // change.
    std::lock_guard<std::mutex> lock(m_mutex);
    State& state = m_state;
    if (command == "box") {
        if (nArgs != 1 || !ParseInteger(words[1], n) || (n != 2 && n != 8))
            return "error a box has 2 or 8 channels";
        // Only "box" changes how addresses map to channels. "channels" writes register 18 alone.
        state.nChannels = static_cast<int>(n);
        state.registers[18] = n;
    } else if (command == "channels" || command == "serial" || command == "date") {
        if (nArgs != 1 || !ParseInteger(words[1], n))
            return "error expected a number";
        state.registers[command == "channels" ? 18 : command == "serial" ? 19 : 20] = n;
    } else if (command == "register") {
        if (nArgs != 2 || !ParseInteger(words[1], n) || n < 1 || n > 32 || !ParseInteger(words[2], nValue))
            return "error expected register and value";
        state.registers[static_cast<int>(n)] = nValue;
    } else if (command == "volts") {
        if (nArgs != 1 || !ParseNumber(words[1], d0))
            return "error expected volts";
        // The value is stored as an integer in units of 1e-5 V: 5.0 becomes 500000.
        state.registers[21] = std::lround(d0 * 100000.0);
    } else if (command == "boxgain" || command == "gain") {
        const bool bBox = command == "boxgain";
        const size_t nFirst = bBox ? 1 : 2;
        if (nArgs != nFirst + 1 || (!bBox && (!ParseInteger(words[1], n) || n < 1 || n > 8)) ||
            !ParseNumber(words[nFirst], d0) || !ParseNumber(words[nFirst + 1], d1))
            return "error expected gains for range flag 0 and 1";
        // "boxgain g0 g1" sets index 17, the box's own gain. "gain ch g0 g1" sets channel 1-8.
        // Both set range flag 0 first, then range flag 1.
        const int nIndex = bBox ? 17 : static_cast<int>(n);
        state.dGains[nIndex][0] = d0;
        state.dGains[nIndex][1] = d1;
    } else if (command == "count" || command == "zero") {
        if (nArgs != 2 || !ParseInteger(words[1], n) || n < 1 || n > 32 || !ParseNumber(words[2], d0))
            return "error expected channel and value";
        // Counts are rounded to integers; zeros keep their fraction and are scaled by ten when
        // answered.
        if (command == "count")
            state.nCounts[n] = static_cast<int>(std::lround(d0));
        else
            state.dZeros[n] = d0;
    } else if (command == "lowbattery" || command == "silent") {
        if (nArgs != 1 || (words[1] != "on" && words[1] != "off"))
            return "error expected on or off";
        (command == "lowbattery" ? state.bLowBattery : state.bSilent) = words[1] == "on";
    } else if (command == "raw") {
        // "raw read|zero|register addr bytes..." makes the box answer exactly these bytes for that
        // operation and address. With no bytes, it gives no answer at all.
        const int nOperation = nArgs < 1 ? -1 : words[1] == "read" ? 0x00 : words[1] == "zero" ? 0x20
                                                : words[1] == "register"                  ? 0x40 : -1;
        if (nOperation < 0 || nArgs < 3 || !ParseInteger(words[2], n) || n < 1 || n > 32)
            return "error expected read, zero or register, an address and bytes";
        std::vector<unsigned char> bytes;
        for (size_t i = 3; i < words.size(); ++i) {
            if (!ParseInteger(words[i], nValue) || nValue < 0 || nValue > 255)
                return "error expected bytes";
            bytes.push_back(static_cast<unsigned char>(nValue));
        }
        state.raw[{nOperation, static_cast<int>(n)}] = bytes;
    } else if (command == "zerodelay") {
        if (nArgs != 1 || !ParseInteger(words[1], n) || n < 0)
            return "error expected milliseconds";
        state.nZeroDelayMs = static_cast<int>(n);
    } else if (command == "lose") {
        if (nArgs != 1 || !ParseInteger(words[1], n) || n < 0)
            return "error expected a count";
        state.nLose = static_cast<int>(n);
    } else if (command == "babble") {
        if (nArgs == 1 && words[1] == "off") {
            state.nBabbleByte = -1;
            state.nBabbleAfterMs = -1;
            return "ok";
        }
        if (nArgs < 1 || !ParseInteger(words[1], nValue) || nValue < 0 || nValue > 255)
            return "error expected a byte";
        // With no "after", babbling starts now and lasts for nFor ms (5000 by default). With
        // "after", it is armed: Babbling reports false until a 0xCC request triggers it in
        // Dispatch.
        long nAfter = -1, nFor = 5000;
        for (size_t i = 2; i < words.size(); i += 2) {
            long nMs = 0;
            if (i + 1 >= words.size() || !ParseInteger(words[i + 1], nMs) || nMs < 0 ||
                (words[i] != "after" && words[i] != "for"))
                return "error expected after <ms> or for <ms>";
            (words[i] == "after" ? nAfter : nFor) = nMs;
        }
        state.nBabbleByte = static_cast<int>(nValue);
        state.nBabbleAfterMs = static_cast<int>(nAfter);
        state.nBabbleForMs = static_cast<int>(nFor);
        state.dBabbleFromMs = NowMs();
        state.dBabbleUntilMs = state.dBabbleFromMs + static_cast<double>(nFor);
    } else if (command == "clear") {
        // Gains, counts, zeros, registers, low battery and the zero delay keep their values.
        state.bSilent = false;
        state.nLose = 0;
        state.nBabbleByte = -1;
        state.nBabbleAfterMs = -1;
        state.raw.clear();
    } else if (command == "stats") {
        std::ostringstream out;
        out << "ok rx=" << state.nReceived << " reads=" << state.nReads << " zeros=" << state.nZeros
            << " registers=" << state.nRegisterReads << " fan=" << state.nFan << " outputs=" << state.nOutputs;
        return out.str();
    } else if (command == "log") {
        std::ostringstream out;
        out << "ok";
        for (int nByte : state.log)
            out << ' ' << nByte;
        // Each "log" returns only the bytes received since the previous one.
        state.log.clear();
        return out.str();
    } else if (command == "plant") {
        // The line is read again from its start and its first word skipped, so the plant model
        // gets the remaining words as a stream.
        std::istringstream rest(line);
        std::string word;
        rest >> word;
        return m_plant.Apply(rest, state.nReads);
    } else if (command == "fanlog") {
        return m_plant.TakeFanLog();
    } else if (command == "quit") {
        return "ok";
    } else {
        return "error unknown control " + command;
    }
    return "ok";
}

int CBoxModel::ReadPortByte(int nTimeoutMs)
{
    // m_nReadTimeoutMs is passed along with each read; Start sets it to -1 for a newly opened
    // port.
    return ReadSimulatorPortByte(m_hPort, nTimeoutMs, m_nReadTimeoutMs);
}

void CBoxModel::Write(const std::vector<unsigned char>& bytes)
{
    DWORD nWritten = 0;
    // Write failures and short writes are not reported. The program simply sees a missing byte.
    if (!bytes.empty())
        WriteFile(m_hPort, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr);
}

// Called with the lock held.
bool CBoxModel::Babbling(double dNowMs)
{
    State& state = m_state;
    // An armed babble (after >= 0) has not started yet, and a cleared one (byte < 0) is off.
    if (state.nBabbleByte < 0 || state.nBabbleAfterMs >= 0)
        return false;
    if (dNowMs >= state.dBabbleUntilMs) {
        // The window has passed, so babbling is switched off for good until a new "babble"
        // command.
        state.nBabbleByte = -1;
        return false;
    }
    return dNowMs >= state.dBabbleFromMs;
}

std::vector<unsigned char> CBoxModel::Answer(int nOperation, int nAddress, int nRange, const State& state) const
{
    // A raw answer for this operation and address wins over everything computed below.
    const auto raw = state.raw.find({nOperation, nAddress});
    if (raw != state.raw.end())
        return raw->second;
    const int nChannel = ChannelAtAddress(nAddress, state.nChannels);
    switch (nOperation) {
    case 0x00:
        return ChannelAnswer(state.nCounts[nChannel], 0x0F, state.bLowBattery);
    case 0x20:
        // Zeros are sent in tenths: 12.34 becomes 123.
        return ChannelAnswer(std::lround(state.dZeros[nChannel] * 10.0), 0x3F, state.bLowBattery);
    default: {
        // Register addresses 1-8 give a channel's gain in the addressed range, mapped like the
        // channel, and 17 gives the box gain. The gain is sent in millionths as seven packed
        // digits.
        if (nAddress <= 8 || nAddress == 17) {
            const double dGain = state.dGains[nAddress == 17 ? 17 : nChannel][nRange];
            return PackDigits(std::lround(dGain * 1000000.0));
        }
        const auto value = state.registers.find(nAddress);
        if (value == state.registers.end()) {
            // No such register: the box says so with the command plus one.
            const int nCommand = 0x40 | (nAddress - 1) | (nRange == 0 ? 0x08 : 0x00);
            return {static_cast<unsigned char>(nCommand + 1)};
        }
        return PackDigits(value->second);
    }
    }
}

void CBoxModel::Dispatch(int nByte, int& nNext)
{
    // Bits 0x60 select the operation, and bits 0x17 hold the address minus one, so addresses are
    // 1-8 and 17-24. Bit 0x08 set means range 0.
    const int nOperation = nByte & 0x60;
    const int nAddress = (nByte & 0x17) + 1;
    const int nRange = (nByte & 0x08) ? 0 : 1;
    const bool bChannelCommand = nByte < 0x80 && (nOperation == 0x00 || nOperation == 0x20);
    // config is a snapshot, so Answer and the zero delay run without the lock.
    State config;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_state.nReceived;
        m_state.log.push_back(nByte);
        // A silent or babbling box still counts and logs the byte, but does not answer.
        if (m_state.bSilent || Babbling(NowMs()) || m_plant.Faulty(CPlantModel::kSilent, m_state.nReads))
            return;
        config.nChannels = m_state.nChannels;
        config.registers = m_state.registers;
        for (int i = 0; i < 33; ++i) {
            config.dGains[i][0] = m_state.dGains[i][0];
            config.dGains[i][1] = m_state.dGains[i][1];
            config.nCounts[i] = m_state.nCounts[i];
            config.dZeros[i] = m_state.dZeros[i];
        }
        config.bLowBattery = m_state.bLowBattery;
        config.raw = m_state.raw;
        config.nZeroDelayMs = m_state.nZeroDelayMs;
        if (bChannelCommand && m_plant.IsOn()) {
            // The plant's zero-fail fault drops the zero command without any answer.
            if (nOperation == 0x20 && m_plant.Faulty(CPlantModel::kZeroFail, m_state.nReads))
                return;
            const int nChannel = ChannelAtAddress(nAddress, config.nChannels);
            // While the plant is on, a read of a channel within the box and the plant's zones
            // answers the plant's pressure instead of the configured count.
            if (nOperation == 0x00 && nChannel <= config.nChannels && nChannel <= CPlantModel::kLastZone)
                config.nCounts[nChannel] = PlantCount(nChannel, nRange, config);
        }
    }
    // The data bytes that follow a fan or analogue command.
    auto takeData = [this](int nCount, std::vector<int>& data) {
        for (int i = 0; i < nCount; ++i) {
            const int nData = ReadPortByte(kExchangeByteTimeoutMs);
            if (nData < 0)
                return false;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_state.nReceived;
            m_state.log.push_back(nData);
            data.push_back(nData);
        }
        return true;
    };

    std::vector<int> data;
    if (nByte == 0x80) {
        if (takeData(2, data)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The two data bytes form a 12-bit value. For example, 0xAB and 0xC0 give 0xABC =
            // 2748.
            m_state.nFan = data[0] << 4 | data[1] >> 4;
            m_plant.CommandFan(m_state.nFan, CPlantModel::kBoxFanOff, CPlantModel::kBoxFanFull);
        }
        return;
    }
    if (nByte == 0x8F || nByte == 0x9F || nByte == 0xAF || nByte == 0xBF) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.nOutputs = nByte;
        return;
    }
    if (nByte >= 0x80)
        return;  // not a box command (a gauge's presence byte, a stray 0xCC)

    if (nOperation == 0x60) {
        // Analogue commands take four data bytes and answer nothing.
        takeData(4, data);
        return;
    }
    if (nOperation == 0x20)
        Sleep(static_cast<DWORD>(config.nZeroDelayMs));
    const std::vector<unsigned char> answer = Answer(nOperation, nAddress, nRange, config);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The counters grow even when a raw override gives an empty answer.
        ++(nOperation == 0x00 ? m_state.nReads : nOperation == 0x20 ? m_state.nZeros : m_state.nRegisterReads);
    }
    if (answer.empty())
        return;
    Write({answer[0]});
    for (size_t i = 1; i < answer.size(); ++i) {
        const int nRequest = ReadPortByte(kExchangeByteTimeoutMs);
        if (nRequest < 0)
            return;
        if (nRequest != kNextByte) {
            // The program has given up on this exchange and begun another.
            nNext = nRequest;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_state.nReceived;
            m_state.log.push_back(nRequest);
            if (m_state.nLose > 0) {
                // The remaining bytes of this answer are dropped, and one unit of "lose" is used
                // up.
                --m_state.nLose;
                return;
            }
            if (m_state.nBabbleByte >= 0 && m_state.nBabbleAfterMs >= 0) {
                // The first 0xCC after arming starts the babble window "after" ms later. The rest
                // of this answer is dropped.
                m_state.dBabbleFromMs = NowMs() + m_state.nBabbleAfterMs;
                m_state.dBabbleUntilMs = m_state.dBabbleFromMs + m_state.nBabbleForMs;
                m_state.nBabbleAfterMs = -1;
                return;
            }
        }
        Write({answer[i]});
    }
}

// Called with the lock held.
int CBoxModel::PlantCount(int nChannel, int nRange, const State& state)
{
    // What the program divides the count by for a channel of 1-8, and the
    // channel's gain it multiplies by.
    const double dDivisor = nRange == 0 ? 2.0 : 10.0;
    // A gain that is zero or negative is treated as 1.0. For example, 100 Pa in range 1 with gain
    // 1 gives count 1000, and in range 0 gives 200.
    const double dGain = state.dGains[nChannel][nRange] > 0.0 ? state.dGains[nChannel][nRange] : 1.0;
    // The over-range value of 5000 Pa gives counts of 10000 or 50000, which ChannelAnswer clips to
    // 4095.
    const double dPa = m_plant.Read(nChannel, m_state.nReads, kPlantOverRangePa);
    return static_cast<int>(std::lround(dPa * dDivisor / dGain));
}

void CBoxModel::Serve()
{
    int nNext = -1;
    for (;;) {
        int nBabble = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop)
                return;
            // Each pass of a babbling box writes one babble byte before it reads.
            if (Babbling(NowMs()))
                nBabble = m_state.nBabbleByte;
        }
        if (nBabble >= 0)
            Write({static_cast<unsigned char>(nBabble)});
        int nByte = nNext;
        nNext = -1;
        if (nByte < 0)
            nByte = ReadPortByte(nBabble >= 0 ? 1 : 20);
        if (nByte >= 0)
            Dispatch(nByte, nNext);
    }
}

int RunBoxSimulator(int nComNumber, int argc, wchar_t** argv)
{
    CBoxModel box;
    // Control lines from the command line are applied before the port opens. A refused line exits
    // with 1, and a port that cannot be opened exits with 2.
    if (!ApplyControlArguments(argc, argv, 0, [&box](const std::string& line) { return box.Control(line); }))
        return 1;
    DWORD nError = 0;
    if (!box.Start(nComNumber, nError)) {
        WriteOutputLine("error cannot open COM" + std::to_string(nComNumber) + " (" + std::to_string(nError) + ")");
        return 2;
    }
    WriteOutputLine("ready COM" + std::to_string(nComNumber));
    // Until "quit" or the end of standard input (whoever started the
    // simulator is gone).
    ForEachInputLine([&box](const std::string& line) {
        const std::string answer = box.Control(line);
        if (line == "quit") {
            // On "quit" the box is stopped before "ok" is written, so once the answer is seen, the
            // port is already closed.
            box.Stop();
            WriteOutputLine(answer);
            return false;
        }
        WriteOutputLine(answer);
        return true;
    });
    box.Stop();
    return 0;
}
