// A window of the test's thread that is asked from another thread, while the
// test's thread waits, whether it still answers: messages are sent to it
// every few milliseconds and the longest time to an answer is kept; it is
// made to need painting; and what a person or the program would have it do
// meanwhile (a timer tick, a posted command, a key) is queued, to see that
// the wait handles none of it before it is over.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

class CAnswerProbe {
public:
    // Creates the visible window and its 10 ms timer on the calling thread.
    CAnswerProbe();
    ~CAnswerProbe();
    CAnswerProbe(const CAnswerProbe&) = delete;
    CAnswerProbe& operator=(const CAnswerProbe&) = delete;

    // Starts asking from another thread; call just before the wait.
    void Start();
    // Stops asking; call just after the wait.
    void Stop();
    // Dispatches what the wait left queued.
    void PumpQueued();

    // Sent messages answered while asking, and the longest time one took.
    int m_nAnswered = 0;
    long long m_nLongestAnswerMs = 0;
    // Paints, ticks, posted commands and keys handled while asking, and in
    // all.
    std::atomic<int> m_nPaintsWhileAsking{0};
    int m_nTicksWhileAsking = 0;
    int m_nPostsWhileAsking = 0;
    int m_nKeysWhileAsking = 0;
    int m_nPosts = 0;
    int m_nKeys = 0;
    // Whatever a handled tick would do (start a second reading).
    void (*m_pfnOnTick)(void*) = nullptr;
    void* m_pTickContext = nullptr;

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<bool> m_bAsking{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAskerDone{false};
    std::thread m_asker;
};
