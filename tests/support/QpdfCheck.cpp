#include "tests/support/QpdfCheck.h"

#include <windows.h>

namespace {

// The Linux path of a Windows path, as Wine maps it; empty outside Wine.
std::string UnixPathOf(const std::wstring& path)
{
    using Convert = char*(CDECL*)(const wchar_t*);
    // Through void (*)(): the one function pointer type any other is cast from without a warning.
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr)
        return {};
    char* psz = convert(path.c_str());
    if (psz == nullptr)
        return {};
    std::string unix(psz);
    ::HeapFree(::GetProcessHeap(), 0, psz);
    return unix;
}

std::wstring Wide(const std::string& utf8)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

// A word for sh, whatever it holds.
std::string ShellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char ch : s)
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

std::string ReadWhole(const std::wstring& path)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &nRead, nullptr) && nRead > 0)
        bytes.append(buffer, nRead);
    ::CloseHandle(h);
    return bytes;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    const BOOL bWritten = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr);
    ::CloseHandle(h);
    return bWritten && nWritten == bytes.size();
}

}  // namespace

std::string QpdfProblems(const std::wstring& pdfPath)
{
    return QpdfProblems(std::vector<std::wstring>{pdfPath}).front();
}

std::vector<std::string> QpdfProblems(const std::vector<std::wstring>& pdfPaths)
{
    std::vector<std::string> answers(pdfPaths.size());
    auto all = [&](const std::string& why) {
        for (std::string& a : answers)
            a = why;
        return answers;
    };
    if (pdfPaths.empty())
        return answers;
    wchar_t temp[MAX_PATH];
    wchar_t result[MAX_PATH];
    if (::GetTempPathW(MAX_PATH, temp) == 0 || ::GetTempFileNameW(temp, L"qpd", 0, result) == 0)
        return all("no temporary file for qpdf's answer");
    const std::wstring resultPath = result;
    ::DeleteFileW(resultPath.c_str());
    const std::string answer = UnixPathOf(resultPath);
    if (answer.empty())
        return all("qpdf runs on the Linux side of Wine; this is not Wine");
    // The answers are written beside and then moved into place: once the
    // file is there it is whole. Wine runs a Unix program without a process
    // to wait for, so the answer is waited for instead. The commands go to
    // sh in a file of their own: a command line holding every file's path
    // would outgrow what Windows allows (32,767 characters) with enough
    // files or a deep enough folder.
    const std::string part = ShellQuoted(answer + ".part");
    std::string script;
    for (size_t i = 0; i < pdfPaths.size(); ++i) {
        const std::string pdf = UnixPathOf(pdfPaths[i]);
        script += "echo qpdf file " + std::to_string(i) + " >>" + part + "; /usr/bin/qpdf --check " +
                  ShellQuoted(pdf.empty() ? std::string("(no Linux path)") : pdf) + " >>" + part +
                  " 2>&1; echo qpdf exit $? >>" + part + "\n";
    }
    script += "rm -f " + ShellQuoted(answer + ".sh") + "\nmv " + part + " " + ShellQuoted(answer) + "\n";
    const std::wstring scriptPath = resultPath + L".sh";
    if (!WriteWhole(scriptPath, script))
        return all("cannot write qpdf's commands to " + std::string(answer + ".sh"));
    std::wstring command = L"Z:\\bin\\sh \"" + Wide(answer + ".sh") + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ::DeleteFileW(scriptPath.c_str());
        return all("cannot start qpdf (error " + std::to_string(::GetLastError()) + ")");
    }
    if (pi.hThread != nullptr)
        ::CloseHandle(pi.hThread);
    if (pi.hProcess != nullptr)
        ::CloseHandle(pi.hProcess);
    const ULONGLONG nEnd = ::GetTickCount64() + 120000;
    while (::GetFileAttributesW(resultPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (::GetTickCount64() > nEnd) {
            ::DeleteFileW(scriptPath.c_str());
            return all("qpdf gave no answer within 120 s");
        }
        ::Sleep(10);
    }
    const std::string output = ReadWhole(resultPath);
    ::DeleteFileW(resultPath.c_str());
    // Each file's section: its number, what qpdf said, its exit code (0
    // clean, 2 errors, 3 warnings).
    for (std::string& a : answers)
        a = "qpdf did not check it";
    size_t nFile = answers.size();
    std::string said;
    size_t at = 0;
    while (at < output.size()) {
        size_t nEol = output.find('\n', at);
        if (nEol == std::string::npos)
            nEol = output.size();
        const std::string line = output.substr(at, nEol - at);
        at = nEol + 1;
        if (line.rfind("qpdf file ", 0) == 0) {
            nFile = std::stoul(line.substr(10));
            said.clear();
        } else if (line.rfind("qpdf exit ", 0) == 0 && nFile < answers.size()) {
            answers[nFile] = line == "qpdf exit 0" ? std::string() : said + line;
            nFile = answers.size();
        } else {
            said += line + "\n";
        }
    }
    return answers;
}
