// The waits of a thread that owns windows: its windows answer messages sent
// from other threads and get painted within a moment, while input, posted
// commands and timer ticks wait for the loop that follows the wait.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/AnsweringWait.h"
#include "framework/WinThread.h"
#include "tests/support/AnswerProbe.h"

namespace {

// Long enough that a wait which answers nothing keeps the asker waiting far
// past the bound below.
constexpr DWORD kWaitMs = 1200;
constexpr long long kAnswerBoundMs = 600;

HANDLE StartSleeper(DWORD dwMs)
{
    return ::CreateThread(
        nullptr, 0,
        [](void* pMs) -> DWORD {
            ::Sleep(static_cast<DWORD>(reinterpret_cast<uintptr_t>(pMs)));
            return 0;
        },
        reinterpret_cast<void*>(static_cast<uintptr_t>(dwMs)), 0, nullptr);
}

}  // namespace

TEST(AnsweringWait, TheWindowAnswersAndPaintsWhileTicksPostsAndKeysWaitForTheLoop)
{
    struct Case {
        const char* name;
        std::function<void()> wait;
    };
    const Case cases[] = {
        {"WaitForAllObjects: two threads that end at the wait's end",
         [] {
             HANDLE threads[] = {StartSleeper(kWaitMs / 2), StartSleeper(kWaitMs)};
             EXPECT_EQ(WAIT_OBJECT_0, WaitForAllObjects(threads, 2, 5000));
             for (HANDLE h : threads)
                 ::CloseHandle(h);
         }},
        {"WaitForAllObjects: a thread that outlives the wait",
         [] {
             HANDLE thread = StartSleeper(kWaitMs + 1000);
             EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForAllObjects(&thread, 1, kWaitMs));
             ::CloseHandle(thread);  // it ends by itself
         }},
        {"WaitAnswering: an event never set", [] {
             HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
             EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitAnswering(event, kWaitMs));
             ::CloseHandle(event);
         }},
        {"SleepAnswering", [] { SleepAnswering(kWaitMs); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnswerProbe probe;
        ASSERT_NE(nullptr, probe.m_hWnd);
        const ULONGLONG nStart = ::GetTickCount64();
        probe.Start();
        c.wait();
        probe.Stop();
        const ULONGLONG nElapsed = ::GetTickCount64() - nStart;
        EXPECT_GE(nElapsed + 20, kWaitMs);
        EXPECT_LT(nElapsed, kWaitMs + 2000);
        EXPECT_GE(probe.m_nAnswered, 5);
        EXPECT_LT(probe.m_nLongestAnswerMs, kAnswerBoundMs) << "the window kept its asker waiting";
        EXPECT_GE(probe.m_nPaintsWhileAsking.load(), 1) << "the window was not painted";
        EXPECT_EQ(0, probe.m_nTicksWhileAsking) << "a tick ran inside the wait";
        EXPECT_EQ(0, probe.m_nPostsWhileAsking) << "a posted command ran inside the wait";
        EXPECT_EQ(0, probe.m_nKeysWhileAsking) << "a key ran inside the wait";
        // Nothing was lost: the loop after the wait gets them.
        probe.PumpQueued();
        EXPECT_EQ(1, probe.m_nPosts);
        EXPECT_EQ(1, probe.m_nKeys);
    }
}

TEST(AnsweringWait, FailsOnABadHandleAndSleepsNoShorterThanAsked)
{
    HANDLE bad[] = {nullptr};
    EXPECT_EQ(WAIT_FAILED, WaitForAllObjects(bad, 1, 100));
    EXPECT_EQ(WAIT_FAILED, WaitAnswering(nullptr, 100));
    for (DWORD dwMs : {0u, 1u, 7u, 40u}) {
        LARGE_INTEGER frequency, start, end;
        ::QueryPerformanceFrequency(&frequency);
        ::QueryPerformanceCounter(&start);
        SleepAnswering(dwMs);
        ::QueryPerformanceCounter(&end);
        EXPECT_GE((end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart, 1000LL * dwMs) << dwMs << " ms";
    }
}
