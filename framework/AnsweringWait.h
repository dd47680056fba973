// Waits of a thread that owns windows, during which its windows keep
// answering: a message sent to them from another thread or process (a text
// read, an accessibility query, the desktop's check that the window is
// alive) is answered and a window that needs painting is painted.
//
// Nothing else is handled: input, posted messages (menu commands, a close)
// and timer ticks stay queued for the loop that runs once the wait is over.
// The waiting work is therefore never re-entered by a tick that would start
// a second reading, nor by a button or a close that would free what the
// wait still uses. On a thread without windows the waits are plain waits.
#pragma once

#include <windows.h>

// Answers the messages sent to the calling thread's windows and paints the
// ones that need it; returns at once when there are none.
void AnswerWaitingMessages();

// Waits for one handle at most dwTimeoutMs (INFINITE for no limit),
// answering as above throughout: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
// (WaitForAllObjects of WinThread.h waits for several the same way.)
DWORD WaitAnswering(HANDLE hHandle, DWORD dwTimeoutMs);

// Waits until one of nCount handles (at most MAXIMUM_WAIT_OBJECTS - 1) is
// signalled, at most dwTimeoutMs, answering meanwhile; WAIT_OBJECT_0 + its
// index, WAIT_TIMEOUT or WAIT_FAILED. Messages that came before the call
// do not end it: call AnswerWaitingMessages first.
DWORD AnsweringWaitForAny(const HANDLE* phHandles, DWORD nCount, DWORD dwTimeoutMs);

// Sleeps at least dwMs of real time, answering as above throughout.
void SleepAnswering(DWORD dwMs);
