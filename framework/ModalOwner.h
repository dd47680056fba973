// CModalOwner: the window a modal dialog or message box of the program
// stands over, and the program's windows it keeps from input while it runs.
// Made before the modal window and ended (Release or the destructor) before
// it goes, so that the activation returns to the owner.
#pragma once

#include <windows.h>

#include <vector>

class CModalOwner {
public:
    // hWndAsked: the owner the caller names (a control of it will do), null
    // for the main window. bDisableOwner false leaves the owner itself to a
    // system dialog that disables it (MessageBox, the common dialogs).
    explicit CModalOwner(HWND hWndAsked, bool bDisableOwner = true);
    ~CModalOwner();
    CModalOwner(const CModalOwner&) = delete;
    CModalOwner& operator=(const CModalOwner&) = delete;

    HWND GetOwner() const { return m_hOwner; }
    // The window the modal window was opened for, which it is placed over:
    // the owner asked for, or the main window; the owner it stands over
    // may be the open page in front of it.
    HWND GetOpenedFor() const { return m_hOpenedFor; }
    // Gives input back to every window this disabled.
    void Release();
    // Once the modal window is gone: the keyboard belongs to the page it
    // stood over, not to the main window behind it (which a click on its
    // title bar may have made active meanwhile).
    void ReturnActivation() const;

    // The main window's modeless pages open to input (the test screen,
    // say), the one that stands highest first.
    static std::vector<HWND> FindOpenPages(HWND hMain);
    // Whether a modal window of the program is up. Its owner, and the pages
    // it keeps from input, must stay as they are until it is answered: a
    // page destroyed under it takes it along, unanswered.
    static bool IsAnyOpen() { return s_nOpen > 0; }

private:
    static int s_nOpen;

    HWND m_hOwner = nullptr;
    HWND m_hOpenedFor = nullptr;
    bool m_bOpen = true;
    // In the order disabled, enabled again in the same order: the owner last.
    std::vector<HWND> m_disabled;

    void Disable(HWND hWnd);
};
