// PDF files checked as another reader's tool checks them: qpdf --check,
// run on the Linux side (Wine starts a Unix program given by its path).
// Win32 alone, no program code: the walkthroughs use it too.
#pragma once

#include <string>
#include <vector>

// What qpdf finds wrong with the file, with its exit code; empty when it
// finds nothing (no error, no warning). When qpdf cannot be run, why.
std::string QpdfProblems(const std::wstring& pdfPath);
// The same for several files at once (one start of qpdf's shell, which
// costs more than checking a file): one answer a file, in their order.
std::vector<std::string> QpdfProblems(const std::vector<std::wstring>& pdfPaths);
