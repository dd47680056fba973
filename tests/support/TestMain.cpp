// Entry of every test program. No test may wait for a person: until a test
// installs its own answerer, any message box or modal dialog fails the test.
// Nor may a test leave a GDI object undeleted behind a passing live count.
#include <gtest/gtest.h>

#include "framework/GdiObject.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& str)
{
    std::string out(str.size() * 3, '\0');
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), out.data(),
                                        static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// An object that the framework could not delete (still selected into a DC,
// or deleted twice) is a drawing fault of the code the test ran, whether or
// not the test counts live objects. A failure inside OnTestEnd counts
// against the test that is ending.
class CGdiDeletionWatch : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        TakeExpectedFailedGdiDeletions();
        m_nAtStart = CGdiObject::GetFailedDeletionCount();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        const long nFailed = CGdiObject::GetFailedDeletionCount() - m_nAtStart;
        const long nExpected = TakeExpectedFailedGdiDeletions();
        EXPECT_EQ(nFailed, nExpected) << "GDI objects the framework failed to delete during the test; the last: "
                                      << Utf8(CGdiObject::GetLastFailedDeletion());
    }

    long m_nAtStart = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CGdiDeletionWatch);
    CTestAnswerer unanswered;
    AfxSetUiAnswerer(&unanswered);
    // Tests create windows from the resources linked into this program.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    return RUN_ALL_TESTS();
}
