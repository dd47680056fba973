// CFile and CFileException: round trips, silent open failures, throwing
// writes, the standard file-error message, and the failure seams that
// later tests use to prove a failed save never damages a stored file.
#include <gtest/gtest.h>

#include "framework/File.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <string>

namespace {

// Fixture that gives each test a temporary folder of its own and an answerer that records message
// boxes for the length of the test.
class FileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder(L"FileTests");
        ASSERT_FALSE(m_folder.empty());
    }

    // No separator is added here, so the folder string must already end in one for the joined
    // paths to be valid.
    std::wstring Path(const wchar_t* pszName) const { return m_folder + pszName; }

    std::wstring m_folder;
    // Any message box not scripted by a test fails it.
    CTestAnswerer m_answerer;
    // Members are built in declaration order, so m_answerer exists before this refers to it, and
    // this is destroyed first, removing itself before the answerer goes.
    CScopedAnswerer m_scopedAnswerer{m_answerer};
};

std::string Narrow(const std::wstring& s)
{
    // Widens by copying each wchar_t to a char, which is exact only for ASCII; used only to label
    // failures.
    return std::string(s.begin(), s.end());
}

// The caught exception of f, or one with cause none when nothing was thrown.
template <class F>
CFileException Caught(F f)
{
    // Returns the exception by value so a test can examine its cause, OS error and file name after
    // the call.
    try {
        f();
    } catch (const CFileException& e) {
        return e;
    }
    // A cause of none lets a test show that nothing was thrown by comparing m_cause with none.
    return CFileException(CFileException::none);
}

}  // namespace

TEST_F(FileTest, WrittenBytesReadBackUnchanged)
{
    const std::wstring path = Path(L"round.bld");
    // A byte-order mark, UTF-16 text with a non-ASCII letter, a zero byte.
    const std::string bytes("\xFF\xFE" "A\0\xE4\0" "\0\0z", 9);
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        EXPECT_TRUE(file.IsOpen());
        // Writing in two pieces and then a zero-length write with null data checks that the pieces
        // join without loss and that a zero count is accepted.
        file.Write(bytes.data(), 4);
        file.Write(bytes.data() + 4, static_cast<UINT>(bytes.size() - 4));
        file.Write(nullptr, 0);
        // Four bytes and then five make the nine expected.
        EXPECT_EQ(file.GetLength(), bytes.size());
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        file.Close();  // a second Close is harmless
    }
    EXPECT_EQ(ReadBytes(path), bytes);

    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary));
    ASSERT_EQ(file.GetLength(), bytes.size());
    // Read the whole file into a zero-filled buffer one unit longer, as the
    // readers of text files do.
    std::string buffer(bytes.size() + 2, '\0');
    // Asking for eleven bytes from a nine-byte file returns the nine that exist, leaving the two
    // extra bytes zero.
    EXPECT_EQ(file.Read(buffer.data(), static_cast<UINT>(buffer.size())), bytes.size());
    EXPECT_EQ(buffer.substr(0, bytes.size()), bytes);
    // At end of file Read returns 0 rather than throwing.
    EXPECT_EQ(file.Read(buffer.data(), 4), 0u);  // at the end
    file.SeekToBegin();
    EXPECT_EQ(file.Read(buffer.data(), 0), 0u);
    // After SeekToBegin, a two-byte read leaves the position at 2.
    EXPECT_EQ(file.Read(buffer.data(), 2), 2u);
    EXPECT_EQ(file.GetPosition(), 2u);
}

TEST_F(FileTest, CreateTruncatesUnlessNoTruncateAndSeekAppends)
{
    const std::wstring path = Path(L"grow.dat");
    ASSERT_TRUE(WriteBytes(path, "0123456789"));
    {
        CFile file;
        // With modeNoTruncate added to modeCreate, the existing ten bytes are kept.
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
        EXPECT_EQ(file.GetLength(), 10u);
        EXPECT_EQ(file.SeekToEnd(), 10u);
        file.Write("ab", 2);
        // After SeekToEnd and "ab" the position is 12; stepping back 4 gives 8, so X replaces the
        // 8, and Y at offset 1 replaces the 1, giving 0Y234567X9ab.
        EXPECT_EQ(file.Seek(-4, CFile::current), 8u);
        file.Write("X", 1);
        EXPECT_EQ(file.Seek(1, CFile::begin), 1u);
        file.Write("Y", 1);
    }
    EXPECT_EQ(ReadBytes(path), "0Y234567X9ab");
    {
        CFile file;
        // Without modeNoTruncate, modeCreate empties the existing file.
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        EXPECT_EQ(file.GetLength(), 0u);
        file.Write("new", 3);
    }
    EXPECT_EQ(ReadBytes(path), "new");
    // Opening with modeCreate also makes a file that is not there yet.
    {
        CFile file;
        ASSERT_TRUE(file.Open(Path(L"fresh.dat").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
        EXPECT_EQ(file.GetLength(), 0u);
    }
    EXPECT_TRUE(FileExists(Path(L"fresh.dat")));
}

TEST_F(FileTest, SetLengthCutsAndExtendsAndKeepsThePosition)
{
    const std::wstring path = Path(L"length.dat");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    file.Write("0123456789", 10);
    file.Seek(4, CFile::begin);
    // Cutting from ten bytes to six leaves the position at 4, since it is still inside the file.
    file.SetLength(6);
    EXPECT_EQ(file.GetLength(), 6u);
    EXPECT_EQ(file.GetPosition(), 4u);
    file.SetLength(2);
    EXPECT_EQ(file.GetPosition(), 2u);  // no longer past the end
    // Extending from two bytes to five adds three bytes, which read back as zeros in the final
    // check.
    file.SetLength(5);
    EXPECT_EQ(file.GetLength(), 5u);
    file.Flush();
    file.Close();
    EXPECT_EQ(ReadBytes(path), std::string("01\0\0\0", 5));
}

TEST_F(FileTest, ThePathIsKeptInFullAndTheHandleClosedWithTheObject)
{
    const std::wstring path = Path(L"named.bld");
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        // The full path is kept as given, and the file name is its last part.
        EXPECT_EQ(file.GetFilePath(), CString(path.c_str()));
        EXPECT_EQ(file.GetFileName(), CString(L"named.bld"));
    }
    // Both objects above and below open the file exclusively: the first must
    // have closed it.
    CFile again;
    ASSERT_TRUE(again.Open(path.c_str(), CFile::modeWrite | CFile::shareExclusive));
    // The handle value is kept so that, after Abort, GetHandleInformation can show it was really
    // closed: the call fails on a closed handle.
    HANDLE h = again.m_hFile;
    again.Abort();
    EXPECT_FALSE(again.IsOpen());
    EXPECT_EQ(again.GetFilePath(), CString());
    DWORD dwFlags = 0;
    EXPECT_FALSE(GetHandleInformation(h, &dwFlags));

    // A relative name is made full against the current folder.
    wchar_t szOld[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, szOld);
    ASSERT_TRUE(SetCurrentDirectoryW(m_folder.c_str()));
    CFile relative;
    // The result and path are captured and the file closed before the old folder is restored, and
    // only then asserted, so a failing assertion cannot leave the process in the temporary folder.
    const bool bOpened = relative.Open(L"named.bld", CFile::modeRead);
    const CString strPath = relative.GetFilePath();
    relative.Close();
    SetCurrentDirectoryW(szOld);
    ASSERT_TRUE(bOpened);
    EXPECT_EQ(strPath, CString(path.c_str()));
}

TEST_F(FileTest, OpenFailsSilentlyAndDescribesWhy)
{
    // A folder stands for a file that may not be written: the read-only
    // attribute does not stop a process running as root under Wine.
    const std::wstring folder = Path(L"folder.bld");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring locked = Path(L"locked.bld");
    ASSERT_TRUE(WriteBytes(locked, "x"));
    CFile holder;
    // holder keeps the file open exclusively so that the later open with shareDenyNone fails with
    // a sharing violation.
    ASSERT_TRUE(holder.Open(locked.c_str(), CFile::modeRead | CFile::shareExclusive));

    struct Case {
        std::wstring path;
        UINT nFlags;
        int cause;
        LONG lOsError;
    };
    // Each case pairs a path and flags with the cause and Windows error the open must report; the
    // error object also records the path as given.
    const Case cases[] = {
        {Path(L"missing.bld"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {Path(L"no folder\\x.bld"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath,
         ERROR_PATH_NOT_FOUND},
        {folder, CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {folder, CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {locked, CFile::modeRead | CFile::shareDenyNone, CFileException::sharingViolation,
         ERROR_SHARING_VIOLATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.nFlags, &error));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_EQ(error.m_lOsError, c.lOsError);
        EXPECT_EQ(error.m_strFileName, CString(c.path.c_str()));
        // The same failure without an error object must simply return false.
        EXPECT_FALSE(file.Open(c.path.c_str(), c.nFlags));  // without an error object
    }
    CFileException error;
    // An empty name is classed as a bad path.
    EXPECT_FALSE(CFile().Open(L"", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);

    // None of the failed opens put up a message.
    EXPECT_TRUE(m_answerer.messages.empty());
    holder.Close();
    // Holding the file exclusively did not change its contents.
    EXPECT_EQ(ReadBytes(locked), "x");
}

TEST_F(FileTest, FailedWriteThrowsAndReportsTheStandardMessage)
{
    const std::wstring path = Path(L"target.bld");
    ASSERT_TRUE(WriteBytes(path, "old"));
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    // The file is open for reading only, so writing fails with access denied and Write throws.
    const CFileException e = Caught([&] { file.Write("new", 3); });
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_EQ(e.m_lOsError, ERROR_ACCESS_DENIED);
    EXPECT_EQ(e.m_strFileName, CString(path.c_str()));
    EXPECT_TRUE(m_answerer.messages.empty());  // throwing shows nothing

    // The reply is keyed on the path, which the message must contain.
    m_answerer.ReplyToMessage(IDOK, path);
    EXPECT_EQ(e.ReportError(), IDOK);
    ASSERT_EQ(m_answerer.messages.size(), 1u);
    EXPECT_EQ(m_answerer.messages[0].text, L"Access to " + path + L" was denied.");
    // The report is a plain OK box.
    EXPECT_EQ(m_answerer.messages[0].nType & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    file.Close();
    // The failed write left the stored contents unchanged.
    EXPECT_EQ(ReadBytes(path), "old");

    // Operations on a file that is not open throw too.
    CFile closed;
    // A default-constructed CFile has no handle, so both Write and GetLength throw invalidFile.
    EXPECT_EQ(Caught([&] { closed.Write("x", 1); }).m_cause, CFileException::invalidFile);
    EXPECT_EQ(Caught([&] { closed.GetLength(); }).m_cause, CFileException::invalidFile);
}

TEST_F(FileTest, WriteFailureHookFailsWritesAfterTheGivenBytes)
{
    const std::wstring path = Path(L"partial.bld");
    CFile other;
    ASSERT_TRUE(other.Open(Path(L"other.bld").c_str(), CFile::modeCreate | CFile::modeWrite));
    {
        // While in scope the hook counts the bytes written to all files together; once ten have
        // gone, every further write fails as if the disk were full.
        CScopedFileFailure failure(CFile::FailWritesAfter(10));
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write("abcd", 4);
        other.Write("ef", 2);  // counts towards the total as well
        // The four bytes to this file and two to other make six, so of this six-byte write only
        // ghij fit under the limit of ten, and the rest fails with diskFull.
        const CFileException e = Caught([&] { file.Write("ghijkl", 6); });
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.m_lOsError, ERROR_DISK_FULL);
        EXPECT_EQ(e.m_strFileName, CString(path.c_str()));
        // Every write after the limit fails, to any file.
        EXPECT_EQ(Caught([&] { file.Write("m", 1); }).m_cause, CFileException::diskFull);
        EXPECT_EQ(Caught([&] { other.Write("n", 1); }).m_cause, CFileException::diskFull);
        file.Close();
        // What fitted was written, as with a real full disk.
        EXPECT_EQ(ReadBytes(path), "abcdghij");

        m_answerer.ReplyToMessage(IDOK, path);
        e.ReportError();
        ASSERT_EQ(m_answerer.messages.size(), 1u);
        EXPECT_EQ(m_answerer.messages[0].text, L"There is not enough space on the disk to write " + path + L".");
    }
    // Gone with its scope.
    other.Write("o", 1);
    other.Close();
    // Once the scope has ended the hook is gone, so the write of o to other succeeded after the
    // earlier ef.
    EXPECT_EQ(ReadBytes(Path(L"other.bld")), "efo");
}

TEST_F(FileTest, WriteFailureHookSeesTheFileAndItsBytesSoFar)
{
    ULONGLONG nSeenSoFar = 0;
    // The hook receives the file, the bytes already written to it and the count requested, and
    // returns how many bytes may be written: nCount lets the write through, 0 fails it.
    CScopedFileFailure failure(CFile::WriteFailureHook([&](const CFile& file, ULONGLONG nSoFar, UINT nCount) {
        if (file.GetFileName() != CString(L"victim.bld"))
            return nCount;
        nSeenSoFar = nSoFar;
        // For victim the first write sees 0 bytes so far and passes; the second sees 3 and is
        // refused.
        return nSoFar >= 3 ? 0u : nCount;
    }));
    CFile bystander;
    ASSERT_TRUE(bystander.Open(Path(L"bystander.bld").c_str(), CFile::modeCreate | CFile::modeWrite));
    bystander.Write("12345", 5);
    CFile victim;
    ASSERT_TRUE(victim.Open(Path(L"victim.bld").c_str(), CFile::modeCreate | CFile::modeWrite));
    victim.Write("abc", 3);
    // Still 0 shows the count is per file: the five bytes written to bystander did not count
    // towards victim.
    EXPECT_EQ(nSeenSoFar, 0u);
    EXPECT_EQ(Caught([&] { victim.Write("d", 1); }).m_cause, CFileException::diskFull);
    EXPECT_EQ(nSeenSoFar, 3u);
    bystander.Write("6", 1);
    victim.Close();
    bystander.Close();
    EXPECT_EQ(ReadBytes(Path(L"victim.bld")), "abc");
    // bystander's writes were never refused, since the hook passes every file but victim.
    EXPECT_EQ(ReadBytes(Path(L"bystander.bld")), "123456");
}

TEST_F(FileTest, RenameReplacesOnlyWhenAskedAndItsHookLeavesBothFiles)
{
    const std::wstring saved = Path(L"saved.bld");
    const std::wstring temp = Path(L"saved.tmp");
    ASSERT_TRUE(WriteBytes(saved, "old"));
    ASSERT_TRUE(WriteBytes(temp, "new"));

    // Without the replace flag, renaming onto an existing file throws accessDenied naming the
    // target, which keeps its contents.
    const CFileException exists = Caught([&] { CFile::Rename(temp.c_str(), saved.c_str()); });
    EXPECT_EQ(exists.m_cause, CFileException::accessDenied);
    EXPECT_EQ(exists.m_strFileName, CString(saved.c_str()));
    EXPECT_EQ(ReadBytes(saved), "old");

    {
        // A hook that returns true makes the rename fail even with replace, so both files are then
        // checked to be intact.
        CScopedFileFailure failure(CFile::RenameFailureHook([](const wchar_t*, const wchar_t*) { return true; }));
        const CFileException e = Caught([&] { CFile::Rename(temp.c_str(), saved.c_str(), true); });
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        EXPECT_EQ(ReadBytes(saved), "old");
        EXPECT_EQ(ReadBytes(temp), "new");
    }

    // With replace and no hook, the temporary file takes the saved name and is gone under its own.
    CFile::Rename(temp.c_str(), saved.c_str(), true);
    EXPECT_EQ(ReadBytes(saved), "new");
    EXPECT_FALSE(FileExists(temp));

    CFile::Rename(saved.c_str(), temp.c_str());
    EXPECT_TRUE(FileExists(temp));
    // Renaming from a name that no longer exists throws fileNotFound and names the source.
    const CFileException missing = Caught([&] { CFile::Rename(saved.c_str(), temp.c_str()); });
    EXPECT_EQ(missing.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(missing.m_strFileName, CString(saved.c_str()));
}

// A reader that has the target open for a moment (a virus scanner, a
// preview pane, a second program polling for the file) does not make the
// save fail: the replacement waits for it. One that keeps it open ends the
// save with the reason, in bounded time, and both files stay as they were.
TEST_F(FileTest, RenameOverAFileSomeoneIsReadingWaitsForTheReader)
{
    const std::wstring saved = Path(L"watched.bld");
    const std::wstring temp = Path(L"watched.new");
    ASSERT_TRUE(WriteBytes(saved, "old"));
    ASSERT_TRUE(WriteBytes(temp, "new"));
    // As the C library opens a file for reading: others may read and write,
    // but not delete or rename over it.
    auto openForReading = [&] {
        // Opened without FILE_SHARE_DELETE, this handle stops the file from being replaced for as
        // long as it is held.
        return ::CreateFileW(saved.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };

    HANDLE hHeld = openForReading();
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    const ULONGLONG nStart = ::GetTickCount64();
    // With the reader held throughout, the rename must give up with some error rather than block;
    // only that a cause is set is checked, not which one.
    const CFileException held = Caught([&] { CFile::Rename(temp.c_str(), saved.c_str(), true); });
    const ULONGLONG nWaited = ::GetTickCount64() - nStart;
    ::CloseHandle(hHeld);
    EXPECT_NE(held.m_cause, CFileException::none);
    EXPECT_EQ(held.m_strFileName, CString(saved.c_str()));
    // Gives the wait before giving up a ceiling of five seconds.
    EXPECT_LT(nWaited, 5000u);
    EXPECT_EQ(ReadBytes(saved), "old");
    EXPECT_EQ(ReadBytes(temp), "new");

    hHeld = openForReading();
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    // A second thread closes the reader's handle after 300 ms, while Rename is still retrying, so
    // the replacement can go through once the reader has gone.
    HANDLE hCloser = ::CreateThread(
        nullptr, 0,
        [](void* pHandle) -> DWORD {
            ::Sleep(300);
            ::CloseHandle(static_cast<HANDLE>(pHandle));
            return 0;
        },
        hHeld, 0, nullptr);
    ASSERT_NE(hCloser, nullptr);
    const CFileException brief = Caught([&] { CFile::Rename(temp.c_str(), saved.c_str(), true); });
    ::WaitForSingleObject(hCloser, INFINITE);
    ::CloseHandle(hCloser);
    // A cause of none shows the rename waited out the 300 ms; on failure the name in the exception
    // is printed.
    EXPECT_EQ(brief.m_cause, CFileException::none) << Narrow(brief.m_strFileName.GetString());
    EXPECT_EQ(ReadBytes(saved), "new");
    EXPECT_FALSE(FileExists(temp));
}

TEST_F(FileTest, RemoveAndGetStatus)
{
    const std::wstring path = Path(L"logo.bmp");
    ASSERT_TRUE(WriteBytes(path, "12345"));
    CFileStatus status;
    // GetStatus fills in size, attributes and full name; for the folder the directory attribute is
    // set.
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_FALSE(status.m_attribute & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_STREQ(status.m_szFullName, path.c_str());
    ASSERT_TRUE(CFile::GetStatus(m_folder.c_str(), status));
    EXPECT_TRUE(status.m_attribute & FILE_ATTRIBUTE_DIRECTORY);

    CFile::Remove(path.c_str());
    EXPECT_FALSE(FileExists(path));
    // For a missing file GetStatus returns false and resets the size to zero, as the next line
    // checks.
    EXPECT_FALSE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(status.m_size, 0u);
    EXPECT_FALSE(CFile::GetStatus(L"", status));
    // Removing a file that is already gone throws fileNotFound with its name.
    const CFileException e = Caught([&] { CFile::Remove(path.c_str()); });
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, CString(path.c_str()));
}

TEST(FileExceptionTest, MessagesNameTheFile)
{
    const wchar_t* pszName = L"C:\\x\\y.bld";
    struct Case {
        int cause;
        CFileException::Operation operation;
        const wchar_t* text;
    };
    // Each case pairs a cause and an operation with the exact sentence; for genericException the
    // operation picks the verb: writing to, reading or opening.
    const Case cases[] = {
        {CFileException::genericException, CFileException::opWrite, L"An error occurred while writing to C:\\x\\y.bld."},
        {CFileException::genericException, CFileException::opRead, L"An error occurred while reading C:\\x\\y.bld."},
        {CFileException::genericException, CFileException::opOpen, L"An error occurred while opening C:\\x\\y.bld."},
        {CFileException::fileNotFound, CFileException::opOpen, L"C:\\x\\y.bld was not found."},
        {CFileException::accessDenied, CFileException::opOpen, L"Access to C:\\x\\y.bld was denied."},
        {CFileException::diskFull, CFileException::opWrite,
         L"There is not enough space on the disk to write C:\\x\\y.bld."},
        {CFileException::hardIO, CFileException::opWrite, L"A hardware error occurred while writing to C:\\x\\y.bld."},
        {CFileException::sharingViolation, CFileException::opOpen, L"C:\\x\\y.bld is in use by another program."},
    };
    for (const Case& c : cases) {
        CString strMessage;
        EXPECT_TRUE(CFileException(c.cause, -1, pszName, c.operation).GetErrorMessage(strMessage));
        EXPECT_EQ(strMessage, CString(c.text)) << Narrow(c.text);
    }
    // Every cause has a sentence of its own that names the file.
    for (int cause = CFileException::none; cause <= CFileException::endOfFile; ++cause) {
        CString strMessage;
        CFileException(cause, -1, pszName).GetErrorMessage(strMessage);
        EXPECT_NE(strMessage.Find(pszName), -1) << cause;
        EXPECT_EQ(strMessage.Find(L"%1"), -1) << cause;
        EXPECT_EQ(strMessage[strMessage.GetLength() - 1], L'.') << cause;
    }
    // Without a name the sentence still reads.
    CString strUnnamed;
    // With no file name the sentence speaks of the file instead.
    CFileException(CFileException::fileNotFound).GetErrorMessage(strUnnamed);
    EXPECT_EQ(strUnnamed, CString(L"The file was not found."));

    // The buffer form never writes past its end.
    wchar_t buffer[12];
    wmemset(buffer, L'#', 12);
    UINT nHelp = 99;
    // A limit of 10 holds nine characters and the closing NUL, so the message is cut to nine
    // characters; buffer[10] keeping its # shows nothing was written past the limit, and the help
    // ID comes back 0.
    EXPECT_TRUE(CFileException(CFileException::fileNotFound, -1, pszName).GetErrorMessage(buffer, 10, &nHelp));
    EXPECT_STREQ(buffer, L"C:\\x\\y.bl");
    EXPECT_EQ(buffer[10], L'#');
    EXPECT_EQ(nHelp, 0u);
    // A null buffer makes GetErrorMessage return false.
    EXPECT_FALSE(CFileException().GetErrorMessage(nullptr, 10));
}

TEST(FileExceptionTest, OsErrorsMapToCauses)
{
    const struct {
        LONG lOsError;
        int cause;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_WRITE_PROTECT, CFileException::accessDenied},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_CRC, CFileException::hardIO},
        {ERROR_INVALID_HANDLE, CFileException::invalidFile},
        {ERROR_NOT_ENOUGH_MEMORY, CFileException::genericException},
        {NO_ERROR, CFileException::none},
    };
    // Several Windows errors may share a cause, as path-not-found and invalid-name both give
    // badPath; NO_ERROR gives none.
    for (const auto& c : cases)
        EXPECT_EQ(CFileException::OsErrorToCause(c.lOsError), c.cause) << c.lOsError;
}
