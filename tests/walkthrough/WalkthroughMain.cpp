// Entry of the walkthrough tests: the program runs as its own process, so
// nothing of it is set up here.
//
// The suites whose names end in "OnScreen" judge what a display shows: they
// run only where VUDADAR_WALKTHROUGH_SCREEN is "x11" (the CTest test
// walkthrough_onscreen, under Xvfb with Wine's X11 driver), and only they run
// there. Those ending in "ReadmeRun" work a program that scripts/run started
// (tests/walkthrough/readme-simulated-gauge): they run only where it is
// "readme". Every other run leaves both out. A filter given with
// GTEST_FILTER or --gtest_filter narrows each set further.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/walkthrough/Walkthrough.h"

namespace {

bool EndsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The run a suite belongs to, as VUDADAR_WALKTHROUGH_SCREEN names it ("" for
// the usual one).
std::string RunOf(const std::string& suite)
{
    if (EndsWith(suite, "OnScreen"))
        return "x11";
    if (EndsWith(suite, "ReadmeRun"))
        return "readme";
    return "";
}

// Adds negative patterns to a gtest filter ("positive-negative").
std::string Excluding(const std::string& filter, const std::string& patterns)
{
    if (patterns.empty())
        return filter;
    const std::string base = filter.empty() ? "*" : filter;
    return base + (base.find('-') == std::string::npos ? "-" : ":") + patterns;
}

void KeepToItsRun()
{
    const char* screen = std::getenv("VUDADAR_WALKTHROUGH_SCREEN");
    const std::string run = screen != nullptr && (std::string(screen) == "x11" || std::string(screen) == "readme")
                                ? std::string(screen)
                                : std::string();
    std::string leaveOut;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
        const std::string name = tests.GetTestSuite(i)->name();
        // A parameterised suite is named "Instance/Suite".
        const std::string suite = name.substr(name.find('/') == std::string::npos ? 0 : name.find('/') + 1);
        if (RunOf(suite) != run)
            leaveOut += (leaveOut.empty() ? "" : ":") + name + ".*";
    }
    GTEST_FLAG_SET(filter, Excluding(GTEST_FLAG_GET(filter), leaveOut));
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    KeepToItsRun();
    const int nResult = RUN_ALL_TESTS();
    walkthrough::RemoveLiveFolders();
    return nResult;
}
