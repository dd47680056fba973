// Reports written to PDF files through the PDF printer driver: the file
// choice, the driver's set-up before the job and its restore afterwards,
// the wait for the file, and the driver's two messages.
#include <versionhelpers.h>

#include "app/Globals.h"
#include "app/MessageDialog.h"
#include "app/Simbrel1View.h"
#include "framework/FileDialog.h"
#include "pdfdriver/PdfDriverOptions.h"
#include "pdfdriver/PdfPrinter.h"
#include "report/PrintFrame.h"
#include "res/resource.h"

namespace {

constexpr const wchar_t* kPdfPrinter = L"Quillmar PDF Writer";
constexpr const wchar_t* kPdfProfile = L"Quillmar PDF Profile";
constexpr const wchar_t* kFileSavedMessage = L"NOVAPDF2_FILESAVED";
constexpr const wchar_t* kPrintErrorMessage = L"NOVAPDF2_PRINTERROR";
// The file dialog's buffers hold no more.
constexpr int kMaxDialogPath = 260;

// The driver's own messages, under its name; shown as every message of the
// program is, over the open page and keeping it from input.
int ShowDriverMessage(const wchar_t* pszText)
{
    return AfxMessageBox(pszText, MB_OK, L"QAR novaPDF");
}

}  // namespace

void CSimbrel1View::OnFilePdfTestReport()
{
    PdfReport(kReportTest);
}

void CSimbrel1View::OnFilePdfGraphReport()
{
    PdfReport(kReportGraph);
}

void CSimbrel1View::OnFilePdfZoneDataReport()
{
    PdfReport(kReportZoneData);
}

// The file is asked for first, and a cancelled dialog prints nothing. While m_bPdfRunning is set,
// OnPreparePrinting calls PreparePdfDriver. m_bPdfDriverConfigured is cleared here, so only a
// set-up that succeeds during this job can turn it on.
void CSimbrel1View::PdfReport(int nType)
{
    if (!AskPdfFileName())
        return;
    m_bPdfRunning = 1;
    m_bPdfDriverConfigured = 0;
    PrintReport(nType);
    // A job whose driver set-up failed has nothing to wait for or restore.
    if (m_bPdfDriverConfigured)
        FinishPdfOutput();
    // These are cleared on every way through, whether the job worked, failed or was never set up.
    m_pPageWriter = nullptr;
    m_bLayoutPending = 0;
    m_bPdfRunning = 0;
    HideOpenDialogs(0);
}

int CSimbrel1View::AskPdfFileName()
{
    // Live readings pause while the dialog is open and return to their earlier state whether or
    // not a file is chosen.
    const int bLive = SetLiveReadingsEnabled(0);
    const CString strFilter = LoadText(IDS_PDF_FILE_FILTER) + L" (*.pdf)|*.pdf||";
    const CString strTitle = LoadText(IDS_PDF_SAVE_TITLE);
    // The offered name is the test title without its last extension: "House.blt" offers "House". A
    // title whose only dot is its first character (nDot 0) is kept whole.
    CString strName = m_strTestTitle;
    const int nDot = strName.ReverseFind(L'.');
    if (nDot > 0)
        strName = strName.Left(nDot);
    // A name or folder longer than the dialog takes is not offered.
    if (strName.GetLength() >= kMaxDialogPath)
        strName.Empty();
    CFileDialog dlg(FALSE, L"pdf", strName.IsEmpty() ? nullptr : strName.GetString(),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, strFilter.GetString(), this);
    dlg.m_ofn.lpstrTitle = strTitle.GetString();
    if (!m_strPdfFolder.IsEmpty() && m_strPdfFolder.GetLength() < kMaxDialogPath)
        dlg.m_ofn.lpstrInitialDir = m_strPdfFolder.GetString();
    int bChosen = 0;
    if (dlg.DoModal() == IDOK) {
        const CString strPath = dlg.GetPathName();
        // The path is split at its last backslash: "C:\Reports\a.pdf" gives folder "C:\Reports"
        // and name "a.pdf". With no backslash the folder is empty and the whole path is the name.
        const int nSlash = strPath.ReverseFind(L'\\');
        m_strPdfFolder = nSlash >= 0 ? strPath.Left(nSlash) : CString();
        m_strPdfFileName = nSlash >= 0 ? strPath.Mid(nSlash + 1) : strPath;
        bChosen = 1;
    }
    SetLiveReadingsEnabled(bLive);
    return bChosen;
}

// With no options object this returns TRUE and printing goes on unchanged. If the driver's printer
// cannot be opened it returns FALSE and marks the driver unavailable, which the report commands'
// enable rules read.
BOOL CSimbrel1View::PreparePdfDriver()
{
    IPdfDriverOptions* p = m_pPdfOptions;
    if (p == nullptr)
        return TRUE;
    m_bPdfError = 0;
    if (p->OpenPrinter(kPdfPrinter) != S_OK) {
        CString strText;
        strText.Format(L"The Quillmar PDF Writer Driver\nis not installed or is inoperative.\n\n"
                       L"Please reinstall %s\nto reinstall the writer driver.",
                       GetAppTitle().GetString());
        AfxMessageBox(strText.GetString());
        m_bPdfDriverAvailable = 0;
        return FALSE;
    }
    p->AddProcess(L"SPLWOW64.exe");
    p->RegisterMessage(kFileSavedMessage);
    p->RegisterMessage(kPrintErrorMessage);
    p->BeginProfileChanges();
    p->AddProfile(kPdfProfile, 0);
    p->SetTextOption(L"Document Title", kPdfPrinter, kPdfProfile, 0);
    p->SetTextOption(L"Save Folder", m_strPdfFolder.GetString(), kPdfProfile, 0);
    p->SetTextOption(L"Save File", m_strPdfFileName.GetString(), kPdfProfile, 0);
    p->SetNumberOption(L"Prompt Save Dialog", 0, kPdfProfile, 0);
    p->SetNumberOption(L"Save Local", 1, kPdfProfile, 0);
    p->SetNumberOption(L"Use Default Viewer", 0, kPdfProfile, 0);
    p->SetNumberOption(L"Post Save Open", 0, kPdfProfile, 0);
    p->SetNumberOption(L"File Conflict Strategy", 3, kPdfProfile, 0);
    // A profile name kept from an earlier set-up is freed before GetActiveProfile fills the
    // pointer again.
    if (m_pszSavedPdfProfile != nullptr)
        ::CoTaskMemFree(m_pszSavedPdfProfile);
    m_pszSavedPdfProfile = nullptr;
    m_nSavedPdfProfile = 0;
    // The active profile is recorded before the switch, so that RestorePdfDriver can make it
    // active again.
    p->GetActiveProfile(&m_pszSavedPdfProfile, &m_nSavedPdfProfile);
    p->SetActiveProfile(kPdfProfile, 0);
    p->SaveProfileChanges();
    p->ApplyProfileChanges();
    p->RegisterWindow(GetSafeHwnd());
    // The pages go to the driver's printer, which asks no print dialog.
    m_pPageWriter = &CPdfPrinter::Get();
    m_bPdfDriverConfigured = 1;
    return TRUE;
}

// Both OnPdfPrintError and FinishPdfOutput call this. Clearing m_bPdfDriverConfigured before the
// restore means the restore runs once per set-up, while the page writer is dropped on every call.
void CSimbrel1View::RestorePdfDriver()
{
    IPdfDriverOptions* p = m_pPdfOptions;
    m_pPageWriter = nullptr;
    if (p == nullptr || !m_bPdfDriverConfigured)
        return;
    m_bPdfDriverConfigured = 0;
    p->BeginRestore();
    p->SetActiveProfile(m_pszSavedPdfProfile != nullptr ? m_pszSavedPdfProfile : L"", m_nSavedPdfProfile);
    p->DeleteProfile(kPdfProfile, 0);
    if (m_pszSavedPdfProfile != nullptr)
        ::CoTaskMemFree(m_pszSavedPdfProfile);
    m_pszSavedPdfProfile = nullptr;
    p->EndRestore();
    p->CleanUp(kPdfPrinter, 1);
}

void CSimbrel1View::DispatchPdfDriverMessages()
{
    HWND hWnd = GetSafeHwnd();
    if (hWnd == nullptr)
        return;
    // Only the driver's two messages for this window are taken from the queue, each one until none
    // is left.
    for (UINT nMessage : {g_nPdfFileSavedMessage, g_nPdfPrintErrorMessage}) {
        MSG msg;
        while (::PeekMessageW(&msg, hWnd, nMessage, nMessage, PM_REMOVE))
            ::DispatchMessageW(&msg);   // to the handlers of the view's message map
    }
}

void CSimbrel1View::FinishPdfOutput()
{
    // What the driver reported during the job is handled first: an error
    // has already cleaned up and ended the job.
    DispatchPdfDriverMessages();
    // This also returns when an error handler above has already run the restore.
    if (m_bPdfError || !m_bPdfDriverConfigured)
        return;

    // A modeless wait window stays up during the wait; it is destroyed and deleted only after the
    // driver is restored.
    CMessageDialog* pWait = new CMessageDialog;
    pWait->m_pView = this;
    pWait->m_nIDText = IDS_PDF_BEING_GENERATED;
    pWait->m_strText = LoadText(IDS_PDF_BEING_GENERATED);
    pWait->Create();
    // This starts at 0, so a wait that reports nothing written counts as no file.
    long nWritten = 0;
    {
        CWaitCursor wait;
        // The wait is bounded at 5000 ms on Vista or later and at 15000 ms on earlier systems.
        m_pPdfOptions->WaitForFile(IsWindowsVistaOrGreater() ? 5000 : 15000, &nWritten);
    }
    // An error message posted during the wait is handled before the error flag is read.
    DispatchPdfDriverMessages();
    const CString strFile = m_strPdfFolder.IsEmpty() ? m_strPdfFileName : m_strPdfFolder + L"\\" + m_strPdfFileName;
    // The flag is copied before the restore runs.
    const bool bError = m_bPdfError != 0;
    RestorePdfDriver();
    pWait->DestroyWindow();
    delete pWait;
    // After a driver error no further message is shown. Otherwise the user is told when no bytes
    // were reported or no file exists at the chosen path.
    if (!bError && (nWritten == 0 || ::GetFileAttributesW(strFile.GetString()) == INVALID_FILE_ATTRIBUTES)) {
        CString strText;
        strText.Format(LoadText(IDS_PDF_NOT_WRITTEN).GetString(), strFile.GetString());
        AfxMessageBox(strText.GetString(), MB_OK | MB_ICONEXCLAMATION);
    }
}

LRESULT CSimbrel1View::OnPdfFileSaved(WPARAM, LPARAM)
{
    return 0;
}

// Codes 1 to 4 choose a message. Any other code shows none, but the job ends in the same way.
LRESULT CSimbrel1View::OnPdfPrintError(WPARAM wParam, LPARAM)
{
    const wchar_t* pszText = nullptr;
    switch (wParam) {
    case 1: pszText = L"Error saving PDF file - 1"; break;
    case 2: pszText = L"Error saving PDF file"; break;
    case 3:
        pszText = L"There is an error in saving the PDF file.\n\nThe file with this name may be open\n in another "
                  L"program such as the PDF Viewer.";
        break;
    case 4: pszText = L"The PDF Print job was canceled"; break;
    default: break;
    }
    if (pszText != nullptr)
        ShowDriverMessage(pszText);
    // The restore runs here. m_bPdfError then makes FinishPdfOutput skip the wait and the
    // not-written message.
    RestorePdfDriver();
    m_bPdfError = 1;
    m_bPdfRunning = 0;
    m_bLayoutPending = 1;
    return 0;
}
