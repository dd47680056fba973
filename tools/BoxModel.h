// CBoxModel: a data-acquisition box of 2 or 8 channels on a COM port, for
// tests (in-process, on the far end of a pseudo-terminal pair) and for
// gaugesim's box mode.
//
// It answers the box's byte protocol: a command byte names the operation
// (0x00 read channel, 0x20 zero channel, 0x40 read register, 0x60 write an
// analogue value, 0x80 fan output, 0x8F/0x9F/0xAF/0xBF digital outputs), the
// address less one and, in bit 3, range value 0. A channel answer is a status
// byte (bits 3-0 or, zeroing, 5-0 the high part of the count, bit 6 low
// battery, bit 7 negative) and a data byte; a register answer is seven packed
// decimal digits in four bytes; every byte after the first is asked for with
// 0xCC. A box of more than two channels addresses channels 1-8 in reverse
// (channel n at address 9 - n); its channel gains sit at those addresses.
//
// Control lines (each answered "ok..." or "error ..."):
//   box <2|8>                      the kind of box; also sets register 18
//   channels <n> | serial <n> | date <MMDDYY> | register <n> <value>
//                                  integer registers 18, 19, 20 or any
//   volts <v>                      register 21: the reference voltage x 100000
//   boxgain <r0> <r1>              register 17, by range flag 0 and 1
//   gain <channel 1-8> <r0> <r1>   that channel's gain register
//   count <channel> <raw count>    what reading the channel answers (+-4095)
//   zero <channel> <value>         what zeroing it answers (+-6553.5)
//   lowbattery on|off              status bit 6 in every channel answer
//   raw <read|zero|register> <address> <byte>...
//                                  these exact answer bytes for that
//                                  operation on that address (0x.. allowed)
//   zerodelay <ms>                 time a zeroing takes (default 20)
//   silent on|off                  nothing is answered
//   lose <n>                       the next n bytes asked for with 0xCC are
//                                  not sent (that exchange ends there)
//   babble <byte> [after <ms>] [for <ms>]
//                                  sends the byte without pause, answering
//                                  nothing meanwhile; "after": the next byte
//                                  asked for is not sent and the babble
//                                  starts that long after the request; it
//                                  lasts 5000 ms unless "for" says otherwise
//   babble off | clear             clear: faults and raw answers off
//   stats                          ok rx=<bytes> reads=<n> zeros=<n>
//                                  registers=<n> fan=<value> outputs=<byte>
//   log                            ok and every byte received since the last
//                                  log, in decimal
//   quit                           (gaugesim) ends the simulator
//
// Plant mode ("plant on"): a building and a fan behind the box, with the
// control lines "plant ..." and "fanlog" of tools/PlantModel.h. On the box:
//   fan scale   the 12-bit value of the fan output (0x80), 0-4095 as
//               received; the program sends 40 for "off" (and for anything
//               below 40) and 4095 at most. It is mapped onto the gauges'
//               scale (40 stays 40, 4095 becomes 16127), so one flow per
//               count gives the building of a gauge at the same share of
//               full speed: flow per count times (value - 40) * 16087 / 4055
//   channels    1 the building, 2 the fan pressure (negative), 3-8 (a box of
//               eight) zones, numbered as the program numbers the zones of
//               its primary link: the box's own channel numbers. Each reads
//               as the count that the program turns into that pressure: Pa
//               times 2 (range value 0) or 10 (range value 1) over the
//               channel's gain for that range ("gain"); the program reads
//               channel 2 at range value 0 (0.5 Pa a count), the others at 1
//               (0.1 Pa a count). A channel reading of any channel is one
//               that "plant fault ... after" counts; a channel 1 reading
//               moves the plant on. "raw read" answers still come first.
//   overrange   every plant channel answers the full count 4095
//   zerofail    zeroing a channel (0x20) is never answered; a good zeroing
//               answers "zero" as set (0 unless set: the plant's sensors
//               have no drift)
//   silent      nothing is answered, as with "silent on"
// As the program's auxiliary link (zones on its channels 1 and 2 as well)
// the box's plant does not fit: its channel 1 and 2 are building and fan.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/PlantModel.h"

class CBoxModel {
public:
    CBoxModel();
    ~CBoxModel();
    CBoxModel(const CBoxModel&) = delete;
    CBoxModel& operator=(const CBoxModel&) = delete;

    // Opens COMn (9600 baud, 8N1) and serves it in a thread of its own;
    // false, with the system error code in nError, when it cannot.
    bool Start(int nComNumber, DWORD& nError);
    void Stop();
    // One control line and its answer; safe while the box serves.
    std::string Control(const std::string& line);

private:
    struct State {
        int nChannels = 8;                 // the box's kind: addressing
        std::map<int, long> registers;     // integer registers
        double dGains[33][2] = {};         // decimal registers by address
        int nCounts[33] = {};              // by channel number
        double dZeros[33] = {};
        bool bLowBattery = false;
        std::map<std::pair<int, int>, std::vector<unsigned char>> raw;  // (operation, address)
        int nZeroDelayMs = 20;
        bool bSilent = false;
        int nLose = 0;
        int nBabbleByte = -1;
        int nBabbleAfterMs = -1;           // armed: starts after the next request
        int nBabbleForMs = 5000;
        double dBabbleFromMs = 0.0;
        double dBabbleUntilMs = 0.0;
        unsigned long long nReceived = 0;
        int nReads = 0;
        int nZeros = 0;
        int nRegisterReads = 0;
        int nFan = 0;
        int nOutputs = 0;
        std::vector<int> log;
    };

    void Serve();
    int ReadPortByte(int nTimeoutMs);
    void Write(const std::vector<unsigned char>& bytes);
    // One command byte; may read further bytes of its exchange. A byte that
    // is not part of the exchange comes back through nNext (-1 none).
    void Dispatch(int nByte, int& nNext);
    std::vector<unsigned char> Answer(int nOperation, int nAddress, int nRange, const State& state) const;
    bool Babbling(double dNowMs);
    // The count that makes the program read the plant's pressure on the
    // channel; a building reading moves the plant on.
    int PlantCount(int nChannel, int nRange, const State& state);

    HANDLE m_hPort = nullptr;
    int m_nReadTimeoutMs = -1;
    std::mutex m_mutex;
    State m_state;
    CPlantModel m_plant;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

// gaugesim's box mode: serves COMn as a box. Arguments after the COM number
// are "-c <control line>" pairs (the first is "box <2|8>"); then control
// lines come from standard input as in the gauge mode.
int RunBoxSimulator(int nComNumber, int argc, wchar_t** argv);
