// CQarCommunications: one link between the program and one measuring device
// (a gauge on a COM port or on the network, or a data-acquisition box on a
// COM port). It keeps the device's identity, calibration and channel
// records, the state of the link and the display texts, and chooses the
// serial gauge, box or network protocol by its state.
//
// Failure values: the low-level reads give 9999; a channel reading that
// fails gives 0.0 with m_bFailed, one beyond the gauge's range 0.0 with
// m_bOverRange. The flags describe the last call only.
//
// One thread at a time works on a link. A worker marks the link for the
// length of its job (BeginJob, EndJob); any other thread that then closes,
// opens or talks on the link first makes the job's exchanges fail at once
// and waits for the job to end, so that no port or socket is closed, reused
// or deleted under it.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "comm/ChannelCalibration.h"
#include "comm/WifiDeviceInfo.h"
#include "framework/String.h"

class CQarCommunications {
public:
    CQarCommunications();
    virtual ~CQarCommunications();
    CQarCommunications(const CQarCommunications&) = delete;
    CQarCommunications& operator=(const CQarCommunications&) = delete;

    // Device-independent operations.
    void InitChannelTable();
    int OpenDevicePort();
    short IdentifyDevice();
    void ConnectDevice();
    int CloseDevice();
    int ClosePort();
    void ReleasePort();
    int ResetIdentified();
    short ReadChannelCount();
    double ReadChannel(const CChannelCalibration& channel);
    void AutoZeroChannel(CChannelCalibration& channel);
    int SetFanSpeed(short nValue);
    double ReadBatteryVoltage();
    int EnableDashRQ40Display();
    int DisableDashRQ40Display();
    unsigned short ReadEeprom(unsigned short nAddress);
    int CheckPort(int nPortIndex);
    void OpenPortNumber(int nComNumber);
    void FormatDeviceInfo();
    void ClearIdentity();
    void ClearIdentityAndPurge();
    // Operations of the serial gauge protocol that nothing calls yet.
    int ReadOneSecondAverages();
    short ReadFirmwareVersion();
    int ReadCalibrationDate();

    // The COM numbers a search covering these settings tries, in order.
    static std::vector<int> GetPortSearchOrder(short nFirstPort, short nLastPort, int nPortIndex,
                                               int nPortCount);
    // The worker's thread runs a job on the link from BeginJob to EndJob.
    void BeginJob();
    void EndJob();
    bool IsJobRunning() const { return m_dwJobThread.load() != 0; }
    // How long another thread waits for a job to end once its exchanges
    // fail at once: the longest single wait of an exchange (a network
    // reply's 5 s), with room to spare.
    static constexpr DWORD kJobEndWaitMs = 6000;
    static constexpr DWORD kJobEndSliceMs = 20;

    // Applies the gauge's limits to a value read: beyond +-5000 sets
    // m_bFailed, beyond +-1250 (+-2500 for an RQ80) sets m_bOverRange, and
    // either gives 0.0; a value that is not a number counts as beyond the
    // hard limit.
    double CheckGaugeLimits(double dValue);

    // Byte layer of the serial protocol.
    int sendbyte(unsigned char nByte);
    unsigned short ReadByte(int nTimeoutMs);
    int SendCommand(unsigned char nCommand, int nTimeoutMs, const wchar_t* pszDescription);
    static float DecodeGaugeFloat(unsigned char b0, unsigned char b1, unsigned char b2);

    // Date texts of the identification.
    static CString FormatNumericDate(int nYear, int nMonth, int nDay);
    static CString FormatShortDate(const CString& strNumericDate);
    static CString FormatLocaleDate(int nYear, int nMonth, int nDay);
    static CString PadTwoDigits(const CString& strText);

    // Data-acquisition box protocol.
    int read_box(int nRegister, int nRangeFlag);
    double ReadBoxDecimal(int nRegister, int nRangeFlag);
    // Box operations that nothing calls yet.
    void SetDigitalOutputs(int bOutputA, int bOutputB);
    int WriteAnalogValue(short nChannel, double dValue, int nRangeFlag);
    double ReadReferenceVoltage();

    // Network gauge protocol.
    // A request has at most 31 characters; a reply is cut off (and the
    // connection closed) past kMaxReplyLength characters or kReplyTotalMs
    // of the program clock; each piece of it may take kReplyWaitMs.
    enum { kMaxRequestLength = 31, kMaxReplyLength = 4096, kReplyWaitMs = 5000, kReplyTotalMs = 15000 };
    int OpenWifiConnection(const CWifiDeviceInfo& device);
    // The connection is awaited (an absent device answers no connect) and
    // the device given its moment after it; on the thread that set it, the
    // window's, which must keep answering meanwhile, the pump is called
    // between short waits: it keeps the window's messages going and
    // returns true when the technician has given the device up. Other
    // threads simply wait. An empty pump: none.
    void SetConnectPump(std::function<bool()> pump);
    // A device that has not taken a connection within this time (program
    // clock, as the replies) is not there.
    enum { kConnectWaitMs = kReplyWaitMs };
    bool CloseWifiConnection();
    int SendWifiCommand(const CString& strCommand);
    short SendWifiRequest(const wchar_t* pszCommand, int nNumber);
    short RecvWiflyDataString(const CString& strCommand, CString& strValue, int bRaw);
    int ExpectWifiConfirmation(const wchar_t* pszExpected);
    short GetWifiByte(int nTimeoutMs);
    CString GetWifiLinkSettings();
    CString GetCalibrationRecord();
    // Both channels from one "G0" request; 1 read, 0 failed (the flags tell why).
    int ReadBothChannelsWifi(double& dChannelA, double& dChannelB);
    int ReadChannelWifi(int nChannel, double& dValue);
    int ReadFirmwareWifi(short& nFirmware);
    int WifiAutoZero();
    // Requests that nothing in the system makes.
    CString GetWifiVersion();
    int ReadZeroValuesWifi(CString& strZeros);
    int SendFanSetting(short nValue);
    static CString GetWsaErrorText(int nError);
    static unsigned char HexPairToByte(const CString& strPair);
    static CString GetJsonValue(const CString& strJson, const CString& strKey);

    CString m_strCalDateDigits;
    CString m_strTypeText;
    CString m_strModelSerial;
    CString m_strCalDateLocale;
    CString m_strCalDateNumeric;
    CString m_strCalDateShort;
    float m_fConstants[12] = {};
    CString m_strConstants[12];
    double m_dAverageA = 10000.0;
    double m_dAverageB = 10000.0;
    int m_bGauge = 0;
    int m_bRQ80 = 0;
    int m_nPortCount = 256;
    short m_nFirstPort = -1;   // COM numbers, 1-based; -1 any port
    short m_nLastPort = -1;
    CString m_strRangeGain[2];
    CString m_strSupply;
    CString m_strModel;
    CString m_strChannelGain[16];
    HANDLE m_hPort = nullptr;
    int m_nReplyTimeout = 200;
    int m_nDataTimeout = 100;
    unsigned short m_nTypeCode = 0;
    unsigned short m_nMemory249 = 0;
    unsigned short m_nMemory250 = 0;
    int m_nSerial = 0;
    unsigned short m_nCalMonth = 0;
    unsigned short m_nCalDay = 0;
    unsigned short m_nCalYear = 0;  // two digits
    double m_dBattery = 0.0;
    short m_nFirmware = 0;
    CString m_strFirmware;
    int m_bIoDisabled = 0;  // once set, no further traffic until the program ends
    CChannelCalibration m_Channels[16];
    int m_nPortIndex = -1;  // COM number - 1; -1 none
    int m_bConnected = 0;
    int m_bFailed = 0;      // the last operation failed
    int m_bLowBattery = 0;
    int m_bOverRange = 0;   // the last reading was beyond the gauge's range
    int m_bIdentified = 0;
    int m_bTextsFormatted = 0;
    short m_nChannelCount = -1;
    int m_nBoxSerial = 0;
    int m_nCalDate = 0;     // MMDDYY
    double m_dReferenceVolts = 0.0;
    double m_dBoxGain[2] = {};
    int m_bNetwork = 0;
    int m_bSocketOpen = 0;
    CWifiDeviceInfo m_Device;
    // Set by a worker for the length of a network request and read by the
    // user-interface thread's keep-alive, hence atomic.
    std::atomic<int> m_bBusy{0};
    CString m_strLastError;
    SOCKET m_ConnectSocket = INVALID_SOCKET;

private:
    // Opens "\\.\COMn" for reading and writing without sharing; null on failure
    // (the system error code in *pError when given).
    static HANDLE OpenComHandle(int nComNumber, DWORD* pError);
    // Line settings 9600 8N1, every other setting of the port as it is.
    static bool SetLineSettings(HANDLE hPort);
    int TryPort(int nComNumber);
    int GaugeHandshake();
    // Clears what has come in, and what went out only where a write was
    // left unfinished: a byte written counts as sent, and clearing it from
    // an output queue that the line has not yet emptied (a pseudo-terminal,
    // a USB adapter's buffer) would take it back from the device unseen, a
    // box's fan command, which it does not answer, among them.
    void PurgeBoth();
    void PurgeReceive();
    void PurgePortBuffers();
    // Reads what a device still sends after a failed exchange, bounded by
    // bytes and time, then clears both buffers.
    void DrainReceive(int nByteTimeoutMs, int nMaxBytes, ULONGLONG nMaxMs);
    short IdentifySerialGauge();
    // The identity part of a gauge's memory map (channel count, serial,
    // model, calibration date) read byte by byte; false when a byte cannot be
    // read or the channel count is above nMaxTypeCode.
    bool ReadGaugeMemoryMap(unsigned short nMaxTypeCode);
    int ReadMemoryFloat(int nAddress, float& fValue);

    // Branches of the box and network protocols.
    short IdentifyBox();
    double ReadBoxChannel(const CChannelCalibration& channel);
    void ZeroBoxChannel(CChannelCalibration& channel);
    int SetBoxFanSpeed(short nValue);
    int ReadCalibrationDateBox();
    // Box helpers: the command byte and a register's seven packed digits.
    static int MakeBoxCommand(int nOperation, int nAddress, int nRange);
    int GetBoxAddress(short nChannel) const;
    bool ReadBoxDigits(int nRegister, int nRangeFlag, int nTimeoutMs, bool bRefusable, long& nDigits);
    short IdentifyRQ80();
    short IdentifyWifiGauge();
    unsigned short ReadEepromWifi(unsigned short nAddress);
    double ReadBatteryWifi();
    int SetWifiFanSpeed(short nValue);
    int SetWifiDashDisplay(bool bOn);
    int SendWifiByte(unsigned char nByte);
    // Network helpers: every byte of a request out, one request with its
    // reply value, and the failure of a reply whose value is unusable.
    bool SendAllBytes(const char* pBytes, int nBytes, int& nError);
    bool WifiRequest(const wchar_t* pszCommand, int nNumber, CString& strValue);
    // The confirmation of a command just sent; a command that is not
    // confirmed closes the connection.
    bool AwaitWifiConfirmation(const wchar_t* pszExpected);
    void RejectWifiValue(const wchar_t* pszCommand);

    // Getting back in step with a serial device after a failed exchange.
    // kPurge: stale or late bytes may wait on the line. kWaitOut: a gauge
    // may still be inside a fan command, waiting for bytes that never came,
    // and would take the next command's bytes for them.
    enum Resync { kInStep = 0, kPurge = 1, kWaitOut = 2 };
    void NoteFailedExchange(int nResync);
    // Before a command: purges after a failure and, where the gauge may be
    // inside a command (or a fan command follows any failure), first reads
    // what it still sends until it must have given that command up.
    void Resynchronise(bool bFanCommand);

    // Whether this thread may use the port or socket now. The job's own
    // thread may, unless another thread is ending the job (then its
    // exchanges fail at once); any other thread waits for a running job to
    // end first. bExchange false: closing, which the job's thread always may.
    bool ClaimLink(bool bExchange);
    // A close that finds a job still on the link leaves the port or socket
    // to it (true); false when the job has ended meanwhile.
    bool LeaveCloseToJob();
    // Closes what a close left to the job that still held the link.
    void CloseForEndedJob();

    // The time-outs a port had before the link opened it, put back on closing.
    COMMTIMEOUTS m_SavedTimeouts = {};
    // The time-outs the port keeps between reads; a read with a time-out of
    // its own sets them again when it ends.
    COMMTIMEOUTS m_StandingTimeouts = {};
    int m_nResync = kInStep;
    // A write that did not complete: its bytes may still wait to go out.
    bool m_bUnsentOutput = false;
    // When the last byte went out to, or came in from, the device.
    ULONGLONG m_nLastTrafficTick = 0;

    // The running job's thread (0 none), and its ending.
    std::atomic<DWORD> m_dwJobThread{0};
    // The pump of SetConnectPump, the thread it belongs to, and a
    // connection being awaited (a pumped message may not start another).
    std::function<bool()> m_connectPump;
    DWORD m_dwConnectPumpThread = 0;
    bool m_bAwaitingConnection = false;
    // Waits on the program clock; the set pump runs meanwhile. False when
    // the pump gave the device up or the job is being ended.
    bool WaitPumpingMs(int nMs);
    // The pump's answer on its own thread; false elsewhere, where the
    // thread's windows (if any) only answer (framework/AnsweringWait.h).
    bool PumpWhileWaiting();
    std::atomic<int> m_bEndingJob{0};   // another thread waits: the job's exchanges fail
    bool m_bCloseAfterJob = false;      // a close left to the job (under m_jobMutex)
    bool m_bJobOutlivedWait = false;    // another thread gave up waiting for this job (under m_jobMutex)
    std::mutex m_jobMutex;
    std::condition_variable m_jobEnded;
};
