#include "tests/support/QpdfCheck.h"

#include <windows.h>

#include "tools/LinuxSide.h"

using linuxside::ReadWhole;
using linuxside::ShellQuoted;
using linuxside::UnixPathOf;
using linuxside::Wide;
using linuxside::WriteWhole;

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
