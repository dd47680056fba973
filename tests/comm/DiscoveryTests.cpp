// Network discovery: the datagram parsing, and listens on UDP port 60417 to
// announcements that the test sends to 127.0.0.1 and to the loopback
// broadcast address 127.255.255.255.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/Clock.h"
#include "comm/WifiDiscovery.h"
#include "tests/support/CommTestSupport.h"

namespace {

CWifiDiscovery::DatagramKind Parse(const std::string& datagram, CWifiDeviceInfo& device)
{
    return CWifiDiscovery::ParseDatagram(datagram.data(), static_cast<int>(datagram.size()), L"10.0.0.7", device);
}

// Prefixes the 10-byte signature; the fields the tests append make 28 bytes: 8 hex digits of
// serial, 4 of port, then 2 each for busy, extra and type.
std::string Beacon(const std::string& fields)
{
    return "wifilinkRQ" + fields;
}

}  // namespace

// The JSON form fills every field; with no beacon bytes the extra field stays 0, and this type
// text gives device type 10.
TEST(DiscoveryParsing, JsonAnnouncement)
{
    CWifiDeviceInfo device;
    ASSERT_EQ(CWifiDiscovery::kJsonAnnouncement,
              Parse(R"({"qar":{"type":"RQ80","sn":"4321","port":"2000","status":"free","ver":"1.2"}})", device));
    EXPECT_EQ(CString(L"10.0.0.7"), device.m_strAddress);
    EXPECT_EQ(4321, device.m_nSerialNumber);
    EXPECT_EQ(2000, device.m_nPort);
    EXPECT_EQ(0, device.m_nBusy);
    EXPECT_EQ(0, device.m_nExtra);
    EXPECT_EQ(10, device.m_nDeviceType);
}

// Each case gives the fields expected from one JSON text. A "1000-A" type gives 0 but "X1000" or
// no type gives 10. Only the exact lower-case "free" clears busy. Only leading digits count
// ("77abc" gives 77, "x" gives 0), and a missing key leaves 0.
TEST(DiscoveryParsing, JsonFieldRules)
{
    struct Case {
        const char* pszText;
        int nSerial, nPort, nBusy, nType;
    };
    const Case cases[] = {
        {R"({"qar":{"type":"1000-A","sn":"5","port":"80","status":"free"}})", 5, 80, 0, 0},
        {R"({"qar":{"type":"X1000","sn":"5","port":"80","status":"free"}})", 5, 80, 0, 10},
        {R"({"qar":{"sn":"5","port":"80","status":"Free"}})", 5, 80, 1, 10},
        {R"({"qar":{"sn":"5","port":"80"}})", 5, 80, 1, 10},
        {R"({"qar":{"port":"80","status":"busy"}})", 0, 80, 1, 10},
        {R"({"qar":{"sn":"77abc","port":"x"}})", 77, 0, 1, 10},
        // An unquoted number as the last field has no closing quote to find.
        {R"({"qar":{"sn":"12","status":"free","port":2000}})", 12, 0, 0, 10},
        // The first occurrence of a key wins, even inside another key.
        {R"({"qar":{"psn":"1","sn":"2"}})", 1, 0, 1, 10},
    };
    for (const Case& c : cases) {
        CWifiDeviceInfo device;
        ASSERT_EQ(CWifiDiscovery::kJsonAnnouncement, Parse(c.pszText, device)) << c.pszText;
        EXPECT_EQ(c.nSerial, device.m_nSerialNumber) << c.pszText;
        EXPECT_EQ(c.nPort, device.m_nPort) << c.pszText;
        EXPECT_EQ(c.nBusy, device.m_nBusy) << c.pszText;
        EXPECT_EQ(c.nType, device.m_nDeviceType) << c.pszText;
    }
}

// Traced: 000004D2 gives 1234, 07D0 gives 2000, 01 gives busy 1, 2A gives 42, and the type pair 37
// gives 7.
TEST(DiscoveryParsing, AdapterBeacon)
{
    CWifiDeviceInfo device;
    ASSERT_EQ(CWifiDiscovery::kBeacon, Parse(Beacon("000004D2" "07D0" "01" "2A" "37"), device));
    EXPECT_EQ(CString(L"10.0.0.7"), device.m_strAddress);
    EXPECT_EQ(1234, device.m_nSerialNumber);
    EXPECT_EQ(2000, device.m_nPort);
    EXPECT_EQ(1, device.m_nBusy);
    EXPECT_EQ(42, device.m_nExtra);
    EXPECT_EQ(7, device.m_nDeviceType);

    // Lower-case digits, a type of 5 and bytes beyond 28 that nothing reads.
    ASSERT_EQ(CWifiDiscovery::kBeacon, Parse(Beacon("0001e240" "1f90" "00" "ff" "35" "trailing"), device));
    EXPECT_EQ(123456, device.m_nSerialNumber);
    EXPECT_EQ(8080, device.m_nPort);
    EXPECT_EQ(0, device.m_nBusy);
    EXPECT_EQ(255, device.m_nExtra);
    EXPECT_EQ(5, device.m_nDeviceType);

    // A type that is no digit is no known type.
    ASSERT_EQ(CWifiDiscovery::kBeacon, Parse(Beacon("00000001" "0050" "00" "00" "41"), device));
    EXPECT_EQ(0, device.m_nDeviceType);
}

// The descriptor's serial is preset to 99 and its address is left empty, so any write by a
// rejected datagram shows up. The cases are a leading blank, the key in upper case, a serial of 0
// or -1, a length under 28, a signature in the wrong case and arbitrary bytes.
TEST(DiscoveryParsing, WhatIsNoAnnouncementLeavesTheDescriptorAlone)
{
    const std::string datagrams[] = {
        R"( {"qar":{"sn":"5"}})",                      // a leading blank
        R"({"QAR":{"sn":"5"}})",
        Beacon("00000000" "07D0" "00" "00" "37"),      // serial number 0
        Beacon("FFFFFFFF" "07D0" "00" "00" "37"),      // not above 0
        Beacon("000004D2" "07D0" "00" "00" "3"),       // 27 bytes: truncated
        Beacon("000004D2"),
        "wifilinkrq000004D207D0000037",                 // the signature is case-sensitive
        "hello",
        std::string("\0\0\0\xff\xfe", 5),
        std::string(1, '{'),
    };
    for (const std::string& datagram : datagrams) {
        CWifiDeviceInfo device;
        device.m_nSerialNumber = 99;
        EXPECT_EQ(CWifiDiscovery::kNotAnnouncement, Parse(datagram, device)) << datagram;
        EXPECT_EQ(99, device.m_nSerialNumber) << datagram;
        EXPECT_TRUE(device.m_strAddress.IsEmpty()) << datagram;
    }
}

TEST(DiscoveryParsing, TheTextIsMadeOfExactlyTheBytesReceived)
{
    CWifiDeviceInfo device;
    // Parsing goes on past the zero byte after the port field and still finds the serial that
    // follows it.
    const std::string withZero = std::string(R"({"qar":{"port":"81")") + '\0' + R"(,"sn":"66"}})";
    ASSERT_EQ(CWifiDiscovery::kJsonAnnouncement, Parse(withZero, device));
    EXPECT_EQ(66, device.m_nSerialNumber);
    EXPECT_EQ(81, device.m_nPort);
    // Only the first n bytes of the buffer count.
    const std::string buffer = R"({"qar":{"sn":"12"}})" "3456";
    // 19 is exactly the length of the JSON text, so the trailing "3456" lies outside the bytes
    // parsed.
    ASSERT_EQ(CWifiDiscovery::kJsonAnnouncement,
              CWifiDiscovery::ParseDatagram(buffer.data(), 19, L"10.0.0.7", device));
    EXPECT_EQ(12, device.m_nSerialNumber);
}

TEST(DiscoveryParsing, JsonValueLookup)
{
    // A missing key and an unterminated value return the marker texts shown instead of failing. An
    // empty quoted value returns an empty string, which is distinct from both markers.
    EXPECT_EQ(CString(L"3"), CWifiDiscovery::GetJsonValue(L"month", LR"({"qar":{"month":"3"}})"));
    EXPECT_EQ(CString(L"doesn't exist"), CWifiDiscovery::GetJsonValue(L"day", LR"({"qar":{"month":"3"}})"));
    EXPECT_EQ(CString(L"invalid Json"), CWifiDiscovery::GetJsonValue(L"sn", LR"({"qar":{"sn":"12)"));
    EXPECT_EQ(CString(L"invalid Json"), CWifiDiscovery::GetJsonValue(L"sn", L"sn"));
    EXPECT_EQ(CString(L""), CWifiDiscovery::GetJsonValue(L"sn", LR"({"sn":""})"));
}

TEST(DiscoveryParsing, HexDecoding)
{
    // Two characters make one byte: 00 00 04 D2 accumulate to 0x04D2 = 1234.
    EXPECT_EQ(1234, CWifiDiscovery::HexTextToInt(L"000004D2"));
    EXPECT_EQ(2000, CWifiDiscovery::HexTextToInt(L"07d0"));
    EXPECT_EQ(0xAB, CWifiDiscovery::HexTextToInt(L"ABC"));  // an odd last character is ignored
    EXPECT_EQ(0, CWifiDiscovery::HexTextToInt(L""));
    // Eight F digits fill 32 bits, which read as the signed int -1.
    EXPECT_EQ(-1, CWifiDiscovery::HexTextToInt(L"FFFFFFFF"));
    // Ten digits shift the leading FF out of the 32-bit result, leaving 0x01020304.
    EXPECT_EQ(0x01020304, CWifiDiscovery::HexTextToInt(L"FF01020304"));  // kept to 32 bits
    EXPECT_EQ(127, CWifiDiscovery::HexPairToByte(L"7f"));
    EXPECT_EQ(255, CWifiDiscovery::HexPairToByte(L"FF"));
    EXPECT_EQ(0x37, CWifiDiscovery::HexPairToByte(L"37"));
    // 'G' counts as 16, so 16*16+0 = 256, and keeping 8 bits leaves 0.
    EXPECT_EQ(0, CWifiDiscovery::HexPairToByte(L"G0"));  // 'G' counts 16: 256 kept to 8 bits
}

TEST(DiscoveryParsing, SocketErrorTexts)
{
    // Known codes give the number followed by the symbolic name; an unlisted code such as 10040
    // gives the number alone.
    EXPECT_EQ(CString(L"10048 WSAEADDRINUSE"), CWifiDiscovery::GetWsaErrorText(10048));
    EXPECT_EQ(CString(L"10053 WSAECONNABORTED"), CWifiDiscovery::GetWsaErrorText(10053));
    EXPECT_EQ(CString(L"10054 WSAECONNRESET"), CWifiDiscovery::GetWsaErrorText(10054));
    EXPECT_EQ(CString(L"10060 WSAETIMEDOUT"), CWifiDiscovery::GetWsaErrorText(10060));
    EXPECT_EQ(CString(L"10040"), CWifiDiscovery::GetWsaErrorText(10040));
}

namespace {

// Sends its datagrams over and over, from its own thread, until destroyed:
// the listener is heard only from its bind on, and repeats must not count.
class CAnnouncer {
public:
    struct Datagram {
        std::string bytes;
        // Selects the loopback broadcast address instead of 127.0.0.1.
        bool bBroadcast;  // to 127.255.255.255 rather than 127.0.0.1
    };
    // m_thread is only assigned in the body, after m_datagrams and m_bStop are initialised, so Run
    // never sees them unset.
    explicit CAnnouncer(std::vector<Datagram> datagrams) : m_datagrams(std::move(datagrams))
    {
        m_thread = std::thread([this] { Run(); });
    }
    // Run checks the flag only between rounds, so destruction can wait up to one round plus the 20
    // ms pause.
    ~CAnnouncer()
    {
        m_bStop = true;
        m_thread.join();
    }

private:
    void Run()
    {
        SOCKET hSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        BOOL bBroadcast = TRUE;
        setsockopt(hSocket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&bBroadcast), sizeof bBroadcast);
        sockaddr_in local{}, broadcast{};
        local.sin_family = broadcast.sin_family = AF_INET;
        local.sin_port = broadcast.sin_port = htons(CWifiDiscovery::kDiscoveryPort);
        inet_pton(AF_INET, "127.0.0.1", &local.sin_addr);
        inet_pton(AF_INET, "127.255.255.255", &broadcast.sin_addr);
        // Sends the whole list every 20 ms until stopped. A listen that binds late still hears
        // everything, and each datagram arrives many times, which exercises the duplicate checks.
        while (!m_bStop) {
            for (const Datagram& datagram : m_datagrams) {
                const sockaddr_in& to = datagram.bBroadcast ? broadcast : local;
                sendto(hSocket, datagram.bytes.data(), static_cast<int>(datagram.bytes.size()), 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to);
            }
            Sleep(20);
        }
        closesocket(hSocket);
    }

    std::vector<Datagram> m_datagrams;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

// Entries heard from this machine; a device elsewhere on the network may
// announce itself during a test too.
std::vector<CWifiDeviceInfo> LocalEntries(const CWifiDiscovery& discovery, int nCount)
{
    // Stops at both the returned count and the table size, and keeps only entries whose address is
    // 127.0.0.1.
    std::vector<CWifiDeviceInfo> entries;
    for (int i = 0; i < nCount && i < CWifiDiscovery::kMaxDevices; ++i)
        if (discovery.m_strAddress[i] == L"127.0.0.1")
            entries.push_back(discovery.GetDevice(i));
    return entries;
}

}  // namespace

TEST(Discovery, ListeningWithNoDeviceLastsMoreThanTheSecondsAndFindsNothing)
{
    CWifiDiscovery discovery;
    CStopwatch watch;
    const int nCount = discovery.DiscoverWifiDevices(1);
    const double dElapsedMs = watch.ElapsedMs();
    EXPECT_TRUE(discovery.m_strErrorText.IsEmpty()) << discovery.m_strErrorText.ToAnsi();
    EXPECT_TRUE(LocalEntries(discovery, nCount).empty());
    // Allows 20 ms of timer slack below the requested second, and up to two seconds plus 300 ms
    // above it.
    EXPECT_GT(dElapsedMs, 1000.0 - 20.0);  // whole calendar seconds: more than one
    EXPECT_LT(dElapsedMs, 2000.0 + 300.0);
}

TEST(Discovery, EachDeviceIsEnteredOnceAndEverythingElseIsIgnored)
{
    const std::string json = R"({"qar":{"type":"RQ80","sn":"4321","port":"3000","status":"free"}})";
    // Expected entries: 4321 once, since the repeated JSON and the busy one on port 3001 share its
    // serial. One port-2000 beacon, because 1234 and 2345 (hex 929) share address and port. Then
    // 1234 on 2001, and the malformed JSON with serial 0. The remaining datagrams add nothing.
    CAnnouncer announcer({
        {std::string(1500, 'x'), false},  // too long for the buffer: skipped, listening goes on
        {json, false},
        {json, true},
        {R"({"qar":{"type":"RQ80","sn":"4321","port":"3001","status":"busy"}})", false},  // same serial
        {Beacon("000004D2" "07D0" "00" "05" "37"), true},
        {Beacon("00000929" "07D0" "01" "06" "35"), false},  // same address and port: one entry
        {Beacon("000004D2" "07D1" "00" "05" "37"), false},  // the same adapter on another port
        {Beacon("000004D2" "07D0" "00" "05" "3"), false},   // truncated
        {"M-SEARCH * HTTP/1.1\r\n\r\n", true},              // foreign
        {std::string("\x01\x02\x00\x04", 4), false},
        {R"({"qar":{"sn")", false},                          // malformed: serial 0, a device after all
    });
    CWifiDiscovery discovery;
    const int nCount = discovery.DiscoverWifiDevices(1);
    EXPECT_TRUE(discovery.m_strErrorText.IsEmpty()) << discovery.m_strErrorText.ToAnsi();
    const std::vector<CWifiDeviceInfo> entries = LocalEntries(discovery, nCount);
    // The lambda runs only to build the failure message, which lists each entry's serial and port.
    ASSERT_EQ(4u, entries.size()) << [&] {
        std::string text;
        for (const CWifiDeviceInfo& device : entries)
            text += " (serial " + std::to_string(device.m_nSerialNumber) + " port " + std::to_string(device.m_nPort) +
                    ")";
        return text;
    }();
    // Which of two duplicates comes first depends on when the listen began.
    int nJson = 0, nBeaconPort2000 = 0, nBeaconPort2001 = 0, nNoSerial = 0;
    for (const CWifiDeviceInfo& device : entries) {
        if (device.m_nSerialNumber == 4321) {
            ++nJson;
            EXPECT_EQ(10, device.m_nDeviceType);
            EXPECT_EQ(0, device.m_nExtra);
        } else if (device.m_nPort == 2000 && (device.m_nSerialNumber == 1234 || device.m_nSerialNumber == 2345)) {
            ++nBeaconPort2000;
            EXPECT_EQ(device.m_nSerialNumber == 1234 ? 7 : 5, device.m_nDeviceType);
        } else if (device.m_nPort == 2001 && device.m_nSerialNumber == 1234) {
            ++nBeaconPort2001;
            EXPECT_EQ(5, device.m_nExtra);
        } else if (device.m_nSerialNumber == 0) {
            ++nNoSerial;
        }
    }
    EXPECT_EQ(1, nJson);
    EXPECT_EQ(1, nBeaconPort2000);
    EXPECT_EQ(1, nBeaconPort2001);
    EXPECT_EQ(1, nNoSerial);
}

TEST(Discovery, TheTableTakesThirtyTwoDevicesAndNothingBeyond)
{
    std::vector<CAnnouncer::Datagram> datagrams;
    // 40 distinct serials 1 to 40 on ports 1001 to 1040, more than the table holds.
    for (int i = 1; i <= 40; ++i)
        datagrams.push_back({R"({"qar":{"sn":")" + std::to_string(i) + R"(","port":")" +
                                 std::to_string(1000 + i) + R"(","status":"free"}})",
                             false});
    CAnnouncer announcer(std::move(datagrams));
    CWifiDiscovery discovery;
    const int nCount = discovery.DiscoverWifiDevices(1);
    // The count stops at kMaxDevices even though 40 devices keep announcing.
    EXPECT_EQ(CWifiDiscovery::kMaxDevices, nCount);
    // Indexed by serial directly, so slot 0 is unused and 41 slots cover serials 1 to 40.
    std::vector<bool> seen(41, false);
    for (int i = 0; i < CWifiDiscovery::kMaxDevices; ++i) {
        const int nSerial = discovery.m_nSerialNumber[i];
        // A non-local device may take a slot; its fields are not checked.
        if (discovery.m_strAddress[i] != L"127.0.0.1")
            continue;
        ASSERT_TRUE(nSerial >= 1 && nSerial <= 40) << i;
        EXPECT_FALSE(seen[nSerial]) << nSerial;
        seen[nSerial] = true;
        // Every entry holds its own device's fields: nothing was written across entries.
        EXPECT_EQ(1000 + nSerial, discovery.m_nPort[i]) << i;
        EXPECT_EQ(0, discovery.m_nBusy[i]) << i;
        EXPECT_EQ(10, discovery.m_nDeviceType[i]) << i;
    }
}

TEST(Discovery, LookingForOneDeviceReturnsAsSoonAsItIsHeard)
{
    // The serial-1 beacon does not match, so only the second beacon ends the search. Its type pair
    // 35 gives type 5.
    CAnnouncer announcer({
        {Beacon("00000001" "0050" "00" "00" "37"), true},
        {Beacon("000004D2" "07D0" "01" "2A" "35"), true},
    });
    CWifiDiscovery discovery;
    CStopwatch watch;
    const CWifiDeviceInfo device = discovery.DiscoverWifiDevice(5, 1234);
    // Well under the 5 seconds asked for, which shows the call returns on the first match.
    EXPECT_LT(watch.ElapsedMs(), 1500.0);
    EXPECT_EQ(CString(L"127.0.0.1"), device.m_strAddress);
    EXPECT_EQ(1234, device.m_nSerialNumber);
    EXPECT_EQ(2000, device.m_nPort);
    EXPECT_EQ(1, device.m_nBusy);
    EXPECT_EQ(42, device.m_nExtra);
    EXPECT_EQ(5, device.m_nDeviceType);
}

TEST(Discovery, ADeviceNotHeardGivesAnEmptyDescriptor)
{
    CAnnouncer announcer({{R"({"qar":{"sn":"4321","port":"2000"}})", false}});
    CWifiDiscovery discovery;
    // Serial 999 is never announced, so after the second the descriptor stays empty and no error
    // text is set.
    const CWifiDeviceInfo device = discovery.DiscoverWifiDevice(1, 999);
    EXPECT_TRUE(device.m_strAddress.IsEmpty());
    EXPECT_EQ(0, device.m_nSerialNumber);
    EXPECT_TRUE(discovery.m_strErrorText.IsEmpty());
}

// A listen lasts the program's seconds, timed on the real clock: a fifth of
// a second where the program's clock runs five times faster (whole tests
// shown at a quicker pace), a whole second on a clock counted in readings,
// which would otherwise end it before any datagram could arrive.
TEST(Discovery, AListenLastsTheProgramsSecondsTimedOnTheRealClock)
{
    CSteppingClock stepping(1000);
    CScaledClock fivefold(5);
    struct Case {
        const char* name;
        CClock* pClock;   // nullptr: the run-time clock
        double dAtLeastMs;
        double dBelowMs;
    } cases[] = {
        {"real time", nullptr, 1000.0, 1600.0},
        {"counted in readings", &stepping, 1000.0, 1600.0},
        {"five times faster", &fivefold, 200.0, 700.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous clock is saved and put back before the checks, so later cases and tests run
        // on the clock they expect.
        CClock* pOld = SetProgramClock(c.pClock);
        CWifiDiscovery discovery;
        CStopwatch watch;
        EXPECT_EQ(0, discovery.DiscoverWifiDevices(1));
        const double dMs = watch.ElapsedMs();
        SetProgramClock(pOld);
        EXPECT_TRUE(discovery.m_strErrorText.IsEmpty()) << discovery.m_strErrorText.GetString();
        EXPECT_GE(dMs, c.dAtLeastMs);
        EXPECT_LT(dMs, c.dBelowMs);
    }
}

TEST(Discovery, APortHeldElsewhereEndsTheListenWithTheBindText)
{
    // Binding the discovery port on every interface first makes the discovery's own bind fail with
    // 10048.
    SOCKET hHolder = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(CWifiDiscovery::kDiscoveryPort);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(0, bind(hHolder, reinterpret_cast<const sockaddr*>(&local), sizeof local));

    CWifiDiscovery discovery;
    EXPECT_EQ(0, discovery.DiscoverWifiDevices(1));
    // The error text names the failing call, the method that made it and the decoded error code.
    EXPECT_EQ(CString(L"WSA bind() failed in DiscoverWifiDevices() with error 10048 WSAEADDRINUSE."),
              discovery.m_strErrorText);
    // The single-device search hits the same bind failure, reports it under its own method name
    // and returns an empty descriptor.
    const CWifiDeviceInfo device = discovery.DiscoverWifiDevice(1, 1234);
    EXPECT_EQ(0, device.m_nSerialNumber);
    EXPECT_EQ(CString(L"WSA bind() failed in DiscoverWifiDevice() with error 10048 WSAEADDRINUSE."),
              discovery.m_strErrorText);
    closesocket(hHolder);
}
