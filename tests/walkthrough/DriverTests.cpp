// The driver itself against the real program: what it refuses because a
// person could not do it, and how a wait that fails reports and ends.
#include <string>

#include "res/resource.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::ProgramTest;

namespace {

// The text of the failure fn throws; empty when it throws none.
template <typename Fn>
std::string FailureOf(Fn fn)
{
    try {
        fn();
    } catch (const drive::Failure& failure) {
        return failure.what();
    }
    return std::string();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(ProgramTest, AWaitThatTimesOutSaysWhatItWaitedForAndWhatWasThere)
{
    m_program.SetTimeout(drive::Ms(300));
    const ULONGLONG started = GetTickCount64();
    const std::string failure = FailureOf([&] { m_program.WaitWindow(L"No Such Window"); });
    EXPECT_LT(GetTickCount64() - started, 3000u);
    EXPECT_TRUE(Contains(failure, "timed out after 0.3 s waiting for a visible window (text containing \"No Such "
                                  "Window\") of Vudadar.exe"))
        << failure;
    EXPECT_TRUE(Contains(failure, "Test File Not Open")) << failure;

    const std::string field = FailureOf([&] { m_main.Child(IDC_BLDG_NAME); });
    EXPECT_TRUE(Contains(field, "no control with id 1034")) << field;
}

TEST_F(ProgramTest, AProgramThatEndsEndsTheWaitAtOnce)
{
    m_program.Menu({L"File", L"Exit"});
    const ULONGLONG started = GetTickCount64();
    const std::string failure = FailureOf([&] { m_program.WaitWindow(L"Never Shown"); });
    EXPECT_TRUE(Contains(failure, "ended while waiting for")) << failure;
    EXPECT_LT(GetTickCount64() - started, 5000u);
    EXPECT_EQ(m_program.WaitExit(), 0u);
}

TEST_F(ProgramTest, WhatAPersonCouldNotDoIsRefused)
{
    const std::string menu = FailureOf([&] { m_program.Menu({L"File", L"Print Everything"}); });
    EXPECT_TRUE(Contains(menu, "no item \"Print Everything\" under \"File\"")) << menu;
    EXPECT_TRUE(Contains(menu, "\"Save Current Test File...\"")) << menu;

    m_program.Menu({L"Options", L"Device Connection..."});
    const Window connection = m_program.WaitWindow(L"Device Connection");
    // With AUTO SELECT on the port list is disabled; Cancel is hidden; the
    // main window's menu waits behind the modal dialog.
    const std::string disabled = FailureOf([&] { connection.Child(IDC_PORT_PRIMARY).Select(L"COM3"); });
    EXPECT_TRUE(Contains(disabled, "it is disabled")) << disabled;
    const std::string hidden = FailureOf([&] { connection.Click(IDCANCEL); });
    EXPECT_TRUE(Contains(hidden, "it is not visible")) << hidden;
    const std::string behind = FailureOf([&] { m_program.Menu({L"File", L"New Test"}); });
    EXPECT_TRUE(Contains(behind, "is disabled")) << behind;
    EXPECT_EQ(m_program.WaitDialog(), connection);

    connection.Click(IDOK);
    connection.WaitGone();
}
