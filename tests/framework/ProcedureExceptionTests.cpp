// An exception that reaches a window or dialog procedure: the debugger
// output says what it was and where, the person at the screen is told when a
// command did not complete, repeats are counted rather than repeated, no box
// opens inside such a box, and the program goes on.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Dc.h"
#include "framework/Dialog.h"
#include "framework/Wnd.h"
#include "tests/support/TestSupport.h"
#include "tests/framework/WindowTestSupport.h"

namespace {

// What OutputDebugString gives out, read as a debugger reads it: the call
// raises DBG_PRINTEXCEPTION_C (on newer Windows first the wide
// DBG_PRINTEXCEPTION_WIDE_C), which a vectored handler sees when no
// debugger takes it first.
class CDebugOutputReader {
public:
    CDebugOutputReader()
    {
        s_pReader = this;
        m_hHandler = ::AddVectoredExceptionHandler(1, &Handler);
    }
    ~CDebugOutputReader()
    {
        ::RemoveVectoredExceptionHandler(m_hHandler);
        s_pReader = nullptr;
    }
    CDebugOutputReader(const CDebugOutputReader&) = delete;
    CDebugOutputReader& operator=(const CDebugOutputReader&) = delete;

    // The lines given out that contain the text.
    std::vector<std::wstring> LinesWith(const std::wstring& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Where the wide form is raised the narrow one may follow it: one line, read once.
        const std::vector<std::wstring>& lines = m_wideLines.empty() ? m_narrowLines : m_wideLines;
        std::vector<std::wstring> found;
        for (const std::wstring& line : lines)
            if (line.find(text) != std::wstring::npos)
                found.push_back(line);
        return found;
    }

private:
    static constexpr DWORD kPrint = 0x40010006;      // DBG_PRINTEXCEPTION_C
    static constexpr DWORD kPrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

    static LONG CALLBACK Handler(EXCEPTION_POINTERS* pPointers)
    {
        const EXCEPTION_RECORD* pRecord = pPointers->ExceptionRecord;
        CDebugOutputReader* pReader = s_pReader;
        if (pReader == nullptr || pRecord->NumberParameters < 2)
            return EXCEPTION_CONTINUE_SEARCH;
        if (pRecord->ExceptionCode == kPrintWide) {
            std::lock_guard<std::mutex> lock(pReader->m_mutex);
            pReader->m_wideLines.emplace_back(reinterpret_cast<const wchar_t*>(pRecord->ExceptionInformation[1]));
        } else if (pRecord->ExceptionCode == kPrint) {
            const auto* psz = reinterpret_cast<const char*>(pRecord->ExceptionInformation[1]);
            std::lock_guard<std::mutex> lock(pReader->m_mutex);
            pReader->m_narrowLines.emplace_back(psz, psz + std::char_traits<char>::length(psz));
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    static inline CDebugOutputReader* s_pReader = nullptr;
    PVOID m_hHandler = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_wideLines;
    std::vector<std::wstring> m_narrowLines;
};

enum : UINT {
    kIdThrowsError = 0xB001,
    kIdThrowsInt = 0xB002,
    kIdWorks = 0xB003,
    kIdThrowsAgain = 0xB004,
    kIdThrowsWhileBoxOpen = 0xB005,
    kIdThrowsBeforeBox = 0xB006,
};
const UINT kThrowingDialogId = 9200;
const UINT kThrowingKeyDialogId = 9201;

class CThrowingWnd : public CWnd {
public:
    ~CThrowingWnd() override { DestroyWindow(); }
    BOOL CreateShown()
    {
        if (!CreateEx(0, AfxRegisterWndClass(0), L"Exception test", WS_OVERLAPPEDWINDOW, CRect(20, 20, 320, 220),
                      nullptr, 0))
            return FALSE;
        ShowWindow(SW_SHOWNOACTIVATE);
        return TRUE;
    }
    std::wstring ClassName() const
    {
        wchar_t szClass[128] = {};
        ::GetClassNameW(m_hWnd, szClass, 128);
        return szClass;
    }
    // A command as a menu click sends it, through the message loop.
    void Command(UINT nID)
    {
        PostMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
        PumpMessages();
    }

    int m_nWorked = 0;
    int m_nPaints = 0;
    bool m_bPaintThrows = false;

protected:
    void OnThrowsError() { throw std::runtime_error("the gauge link went away"); }
    void OnThrowsInt() { throw 42; }
    void OnWorks() { ++m_nWorked; }
    void OnThrowsAgain() { throw std::runtime_error("the report has no pages"); }
    void OnThrowsWhileBoxOpen() { throw std::runtime_error("the printer is gone"); }
    void OnThrowsBeforeBox() { throw std::runtime_error("the file is read-only"); }
    void OnPaint()
    {
        ++m_nPaints;
        // Before the paint DC: the window stays invalid unless the report validates it.
        if (m_bPaintThrows)
            throw std::logic_error("no pen for the curve");
        CPaintDC dc(this);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
    ON_COMMAND(kIdThrowsError, OnThrowsError)
    ON_COMMAND(kIdThrowsInt, OnThrowsInt)
    ON_COMMAND(kIdWorks, OnWorks)
    ON_COMMAND(kIdThrowsAgain, OnThrowsAgain)
    ON_COMMAND(kIdThrowsWhileBoxOpen, OnThrowsWhileBoxOpen)
    ON_COMMAND(kIdThrowsBeforeBox, OnThrowsBeforeBox)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// A small modal dialog of its own template, with an OK button.
class COkDialog : public CDialog {
protected:
    COkDialog(const wchar_t* pszTitle, UINT nIDTemplate)
        : m_template(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 160, 80, pszTitle)
    {
        m_template.AddControl(L"BUTTON", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 55, 55, 50, 14, L"OK");
        m_nIDTemplate = nIDTemplate;
        InitModalIndirect(m_template.Get(), nullptr);
    }

private:
    CMemoryDialogTemplate m_template;
};

// A dialog whose start fails half-way; OK closes it as usual.
class CThrowingDialog : public COkDialog {
public:
    CThrowingDialog() : COkDialog(L"Throwing dialog", kThrowingDialogId) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDOK)));
        throw std::runtime_error("the settings file is damaged");
    }
};

// A dialog whose key handling fails on F9, before any window procedure sees
// the key; OK closes it as usual.
class CThrowingKeyDialog : public COkDialog {
public:
    CThrowingKeyDialog() : COkDialog(L"Throwing keys", kThrowingKeyDialogId) {}

    int m_nKeysSeen = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessage(WM_KEYDOWN, VK_F9, 0);
        PostMessage(WM_KEYDOWN, VK_F8, 0);
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDOK)));
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN) {
            ++m_nKeysSeen;
            if (pMsg->wParam == VK_F9)
                throw std::runtime_error("the key map is damaged");
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
};

// An answerer that does something while the box is "open".
class CBusyAnswerer : public CTestAnswerer {
public:
    int AnswerMessageBox(const wchar_t* pszText, UINT nType) override
    {
        if (m_whileOpen) {
            auto whileOpen = std::move(m_whileOpen);
            m_whileOpen = nullptr;
            whileOpen();
        }
        return CTestAnswerer::AnswerMessageBox(pszText, nType);
    }
    std::function<void()> m_whileOpen;
};

class ProcedureException : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_wnd.CreateShown()); }
    void TearDown() override { EXPECT_TRUE(m_answerer.AllRepliesUsed()); }

    CDebugOutputReader m_debug;
    CBusyAnswerer m_answerer;
    CScopedAnswerer m_scope{m_answerer};
    CThrowingWnd m_wnd;
};

}  // namespace

// What a command handler threw reaches the debugger output with the message,
// the command id, the window class and the object's class, and the person as
// "Command failed." with what went wrong; the window then takes the next
// command as before.
TEST_F(ProcedureException, CommandThatThrowsIsReportedAndTheProgramGoesOn)
{
    const struct {
        UINT nID;
        const wchar_t* pszWhat;       // in the debugger output
        const wchar_t* pszBoxDetail;  // the box's second paragraph
    } cases[] = {
        {kIdThrowsError, L"std::runtime_error \"the gauge link went away\"", L"the gauge link went away"},
        {kIdThrowsInt, L"int \"unknown exception\"", L"unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        const size_t nShownBefore = m_answerer.messages.size();
        m_answerer.ReplyToMessage(IDOK);
        m_wnd.Command(c.nID);

        ASSERT_EQ(m_answerer.messages.size(), nShownBefore + 1) << "the person was not told";
        EXPECT_EQ(m_answerer.messages.back().text, std::wstring(L"Command failed.\n\n") + c.pszBoxDetail);
        EXPECT_EQ(m_answerer.messages.back().nType & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));

        const std::vector<std::wstring> lines = m_debug.LinesWith(c.pszWhat);
        ASSERT_EQ(lines.size(), 1u) << "not in the debugger output";
        const std::wstring& line = lines.front();
        EXPECT_NE(line.find(L"window procedure"), std::wstring::npos) << line;
        EXPECT_NE(line.find(L"message 0x0111 WM_COMMAND (command " + std::to_wstring(c.nID)), std::wstring::npos)
            << line;
        EXPECT_NE(line.find(L"in (anonymous namespace)::CThrowingWnd, window class \"" + m_wnd.ClassName() + L"\""),
                  std::wstring::npos)
            << line;
        EXPECT_NE(line.find(L"the command did not complete"), std::wstring::npos) << line;

        m_wnd.Command(kIdWorks);
    }
    EXPECT_EQ(m_wnd.m_nWorked, 2) << "the window stopped taking commands";
    EXPECT_TRUE(::IsWindow(m_wnd.m_hWnd));
}

// A command that fails again and again: three boxes, then the debugger
// output alone, and that only at the tenth time, saying how often.
TEST_F(ProcedureException, RepeatsAreCountedNotRepeated)
{
    for (int i = 0; i < 3; ++i)
        m_answerer.ReplyToMessage(IDOK, L"the report has no pages");
    for (int i = 0; i < 12; ++i)
        m_wnd.Command(kIdThrowsAgain);
    EXPECT_EQ(m_answerer.messages.size(), 3u);
    const std::vector<std::wstring> lines = m_debug.LinesWith(L"the report has no pages");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find(L"[3 times] (further ones only at the 10th, 100th, ... time)"), std::wstring::npos)
        << lines[2];
    EXPECT_NE(lines[3].find(L"[10 times]"), std::wstring::npos) << lines[3];
}

// A paint handler that throws before it validates: no box (paints are no
// commands), the window is validated so that no paint loop follows, and the
// output stays short however often it is painted.
TEST_F(ProcedureException, PaintThatThrowsIsNeitherBoxedNorLooped)
{
    PumpMessages();
    m_wnd.m_bPaintThrows = true;
    const int nPaintsBefore = m_wnd.m_nPaints;
    m_wnd.InvalidateRect(nullptr, FALSE);
    PumpMessages();
    EXPECT_EQ(m_wnd.m_nPaints, nPaintsBefore + 1) << "the failed paint came back";
    EXPECT_FALSE(::GetUpdateRect(m_wnd.m_hWnd, nullptr, FALSE)) << "the window was left invalid";
    for (int i = 0; i < 20; ++i) {
        m_wnd.InvalidateRect(nullptr, FALSE);
        m_wnd.UpdateWindow();
    }
    EXPECT_EQ(m_wnd.m_nPaints, nPaintsBefore + 21);
    EXPECT_TRUE(m_answerer.messages.empty());
    const std::vector<std::wstring> lines = m_debug.LinesWith(L"std::logic_error \"no pen for the curve\"");
    ASSERT_EQ(lines.size(), 4u) << "the 1st to 3rd and the 10th";
    EXPECT_NE(lines[0].find(L"message 0x000F WM_PAINT"), std::wstring::npos) << lines[0];
    EXPECT_EQ(lines[0].find(L"the command did not complete"), std::wstring::npos) << lines[0];
}

// A command that fails while the box of an earlier one is open is written
// to the debugger output only: boxes never stack up.
TEST_F(ProcedureException, NoBoxWhileOneIsOpen)
{
    m_answerer.ReplyToMessage(IDOK, L"the file is read-only");
    m_answerer.m_whileOpen = [this] { m_wnd.Command(kIdThrowsWhileBoxOpen); };
    m_wnd.Command(kIdThrowsBeforeBox);
    ASSERT_EQ(m_answerer.messages.size(), 1u);
    EXPECT_EQ(m_debug.LinesWith(L"the printer is gone").size(), 1u);
    m_wnd.Command(kIdWorks);
    EXPECT_EQ(m_wnd.m_nWorked, 1);
}

// A dialog whose start throws, reported from the dialog procedure with its
// template; and a key whose handling throws in the dialog's message loop,
// before it reaches any window procedure, reported as a command that did not
// complete. Either way the person is told, and the dialog runs on (the key
// after the failed one arrives) and closes with OK.
TEST_F(ProcedureException, DialogThatThrowsIsReportedAndRunsOn)
{
    const struct {
        const char* name;
        UINT nTemplate;
        std::function<INT_PTR()> run;
        const wchar_t* pszDetail;
        std::vector<const wchar_t*> where;  // in the debugger output
    } cases[] = {
        {"its start",
         kThrowingDialogId,
         [] { return CThrowingDialog().DoModal(); },
         L"the settings file is damaged",
         {L"dialog procedure", L"message 0x0110 WM_INITDIALOG",
          L"CThrowingDialog (dialog template 9200), window class \"#32770\""}},
        {"a key",
         kThrowingKeyDialogId,
         [] {
             CThrowingKeyDialog dialog;
             const INT_PTR nResult = dialog.DoModal();
             EXPECT_EQ(dialog.m_nKeysSeen, 2) << "the key after the one that failed was lost";
             return nResult;
         },
         L"the key map is damaged",
         {L"message pre-translation", L"message 0x0100 WM_KEYDOWN (key 0x78)", L"CThrowingKeyDialog"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t nShownBefore = m_answerer.messages.size();
        m_answerer.RunDialog(c.nTemplate);
        m_answerer.ReplyToMessage(IDOK, c.pszDetail);
        EXPECT_EQ(c.run(), IDOK);
        ASSERT_EQ(m_answerer.messages.size(), nShownBefore + 1);
        EXPECT_EQ(m_answerer.messages.back().text, std::wstring(L"Command failed.\n\n") + c.pszDetail);
        const std::vector<std::wstring> lines = m_debug.LinesWith(c.pszDetail);
        ASSERT_EQ(lines.size(), 1u);
        for (const wchar_t* pszPart : c.where)
            EXPECT_NE(lines[0].find(pszPart), std::wstring::npos) << lines[0];
    }
}
