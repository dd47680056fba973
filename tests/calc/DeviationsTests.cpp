// The deviations store: what it refuses, its page text, its file keys and
// its printed section (recorded on an enhanced-metafile DC).
#include <gtest/gtest.h>

#include <string>

#include "calc/DeviationsFromStandard.h"
#include "res/resource.h"
#include "tests/support/MetafileRecorder.h"
#include "tests/calc/ViewStoreFixture.h"

namespace {

// Stored at position 26 of slot 0, test 0; the page and print tests expect it under every test of
// slot 0 while it counts only in test 0.
const wchar_t* const kNoDepressurization = L"Depressurization test not included.";

}  // namespace

// Runs every test against the view's own deviations store and clears it first, so texts from one
// test never reach the next.
class DeviationsTest : public dirfit::ViewStoreFixture {
protected:
    void SetUp() override
    {
        ViewStoreFixture::SetUp();
        // The store belongs to the view; the fixture keeps only the pointer and never frees it.
        dev = m_pView->m_pDeviations;
        dev->ClearAllDeviations();
    }
    // nTests completed tests in slot d (their contents do not matter here).
    void SetCompletedTests(int d, int nTests) { s->m_CompletedTests[d] = nTests; }

    CDeviationsFromStandard* dev = nullptr;
};

TEST_F(DeviationsTest, StoreRefusesPlacesOutsideItsLists)
{
    struct Place {
        int nPosition;
        int d;
        // The accepted ranges are positions 0 to 39, slots 0 and 1, and tests 0 to 31; each of
        // these places lies just outside one of those ranges.
        int t;
    } refused[] = {{-1, 0, 1}, {40, 0, 1}, {3, -1, 1}, {3, 2, 1}, {3, 0, -1}, {3, 0, 32}, {3, 1, 1000}};
    for (const Place& p : refused) {
        dev->SetDeviation(p.nPosition, L"text", p.d, p.t);
        EXPECT_EQ(dev->CountDeviations(p.d, p.t), 0) << p.nPosition << " " << p.d << " " << p.t;
    }
    // A refused call must not create a list; only list [0][0] may exist, because clearing in SetUp
    // keeps it.
    for (const auto& slot : dev->m_pLists)
        for (int t = 0; t < CDeviationsFromStandard::kMaxTests; ++t)
            EXPECT_TRUE(slot[t] == nullptr || (&slot == &dev->m_pLists[0] && t == 0));
    EXPECT_EQ(dev->CountDeviations(1, 5), 0);   // never created

    // Positions 39 and 0 are the two ends of the range, so both count; the empty text at 7 does
    // not, which gives 2.
    dev->SetDeviation(39, L"last", 1, 31);
    dev->SetDeviation(0, L"first", 1, 31);
    dev->SetDeviation(7, L"", 1, 31);
    EXPECT_EQ(dev->CountDeviations(1, 31), 2);
    // Clearing frees every other list but keeps [0][0] with all 40 places, emptied.
    dev->ClearAllDeviations();
    EXPECT_EQ(dev->m_pLists[1][31], nullptr);
    ASSERT_NE(dev->m_pLists[0][0], nullptr);
    EXPECT_EQ(dev->m_pLists[0][0]->GetSize(), 40);
    EXPECT_EQ(dev->CountDeviations(0, 0), 0);
}

TEST_F(DeviationsTest, KeysAreWrittenForEachTestsOwnListWithinTheCompletedTests)
{
    // Slot 0 has two completed tests and slot 1 none, so only tests 0 and 1 of slot 0 may be
    // written.
    SetCompletedTests(0, 2);
    SetCompletedTests(1, 0);
    dev->SetDeviation(26, kNoDepressurization, 0, 0);
    dev->SetDeviation(0, L"n value (0.494)", 0, 1);
    dev->SetDeviation(16, L"off target", 0, 1);
    dev->SetDeviation(16, L"beyond the completed tests", 0, 2);
    dev->SetDeviation(16, L"of the other slot", 1, 0);
    // The key is prefix + "Test" + (t + 1) + "_Deviation" + (position + 1), so position 26 of test
    // 0 becomes Test1_Deviation27; keys run by test, then by position.
    EXPECT_EQ(dev->WriteDeviationKeys(0, L"P_"),
              CString(L"P_Test1_Deviation27: Depressurization test not included.\n"
                      L"P_Test2_Deviation1: n value (0.494)\n"
                      L"P_Test2_Deviation17: off target\n"));
    // With no completed tests in slot 1, its stored text at [1][0] gives no key.
    EXPECT_EQ(dev->WriteDeviationKeys(1, L"D_"), CString());
    // A count from a damaged file never leads past the 32 lists.
    SetCompletedTests(0, 5000);
    // Test index 31 is the last list and is written as Test32; the count of 5000 is limited to 32
    // lists.
    dev->SetDeviation(2, L"in the last list", 0, 31);
    const CString strKeys = dev->WriteDeviationKeys(0, L"P_");
    EXPECT_NE(strKeys.Find(L"P_Test32_Deviation3: in the last list\n"), -1);
    EXPECT_EQ(strKeys.Find(L"Test33"), -1);
}

TEST_F(DeviationsTest, PageTextShowsEachTestWithRecordWideTextsWrappedLinesAndNone)
{
    SetCompletedTests(0, 2);
    SetCompletedTests(1, 1);
    // 142 characters: with the 8 of the bullet the line would be 150 long.
    const CString strLong =
        L"One or more of the test data points was taken at a building pressure that differed by more than 2.5 "
        L"Pascals from the target pressure, at both.";
    // This check guards the worked numbers: 142 + 8 = 150 > 110, so the line is cut exactly once.
    ASSERT_EQ(strLong.GetLength(), 142);
    dev->SetDeviation(16, strLong, 0, 1);
    dev->FillDeviationText();

    // The cut falls at the last blank that leaves at most 110 characters.
    const CString strBullet = L"      - " + strLong;
    // The cut is derived the same way the store must find it: start at 110 and step back to the
    // nearest blank.
    int nCut = 110;
    while (strBullet[nCut] != L' ')
        --nCut;
    // The remainder begins with the blank at the cut, so seven blanks plus that one line the text
    // up under the text after "      - ".
    const CString strWrapped = strBullet.Left(nCut) + L"\r\n" + L"       " + strBullet.Mid(nCut) + L"\r\n";
    // Headings come in a fixed order: slot 1's depressurization tests, then slot 0's
    // pressurization tests. Each heading is framed by blank lines, and a test without texts shows
    // "    None".
    EXPECT_EQ(dev->m_strText, CString(L"\r\n  Depressurization Test 1:\r\n\r\n    None\r\n"
                                      L"\r\n  Pressurization Test 1:\r\n\r\n    None\r\n"
                                      L"\r\n  Pressurization Test 2:\r\n\r\n") +
                                  strWrapped)
        << dev->m_strText.ToAnsi();
    EXPECT_EQ(strBullet.Mid(nCut).Left(1), CString(L" "));   // the second line starts with eight blanks
    EXPECT_LE(nCut, 110);

    // A text about the whole record, stored once, stands under every test
    // and counts only where it is stored.
    SetCompletedTests(1, 0);
    dev->SetDeviation(26, kNoDepressurization, 0, 0);
    dev->FillDeviationText();
    const CString strRecordWide = CString(L"      - ") + kNoDepressurization + L"\r\n";
    // With slot 1 at zero tests its heading is gone. The record-wide text follows each test's own
    // lines, so in Test 2 it comes after the wrapped line.
    EXPECT_EQ(dev->m_strText, CString(L"\r\n  Pressurization Test 1:\r\n\r\n") + strRecordWide +
                                  L"\r\n  Pressurization Test 2:\r\n\r\n" + strWrapped + strRecordWide)
        << dev->m_strText.ToAnsi();
    // Each test counts only its own stored texts; the record-wide one adds nothing to test 1.
    EXPECT_EQ(dev->CountDeviations(0, 0), 1);
    EXPECT_EQ(dev->CountDeviations(0, 1), 1);
}

// These cases pin the limit: with the 8-character bullet, 110 characters is the longest uncut
// line.
TEST_F(DeviationsTest, LinesAreCutOnlyAtBlanksPastTheFirstCharacter)
{
    struct LineCase {
        CString text;
        CString expected;
    } cases[] = {
        {L"short", L"      - short\r\n"},
        // Exactly 110 characters with the bullet: not cut.
        {CString(L'x', 102), L"      - " + CString(L'x', 102) + L"\r\n"},
        // One word too long for a line: cut after the dash, the word below.
        {CString(L'y', 120), L"      -\r\n        " + CString(L'y', 120) + L"\r\n"},
        // Several cuts: everything cut off goes on the one continuation line.
        {CString(L'a', 100) + L" b c " + CString(L'd', 20), L"      - " + CString(L'a', 100) + L" b\r\n" +
                                                                L"        c " + CString(L'd', 20) + L"\r\n"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(CDeviationsFromStandard::FormatDeviationLine(c.text), c.expected) << c.text.ToAnsi();
}

TEST_F(DeviationsTest, PrintingDrawsDashesAndTextsDownwardAndRestoresTheDc)
{
    CFont font;
    ASSERT_TRUE(font.CreateFont(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial"));
    // Texts are stored out of position order; they are printed by position: 0, 17, then the
    // record-wide 26.
    dev->SetDeviation(26, kNoDepressurization, 0, 0);
    dev->SetDeviation(17, L"Fewer points.", 0, 1);
    dev->SetDeviation(0, L"n value.", 0, 1);

    // The text column sits one sixty-fourth of the width in, at 64 + 640 / 64 = 74.
    const CRect rc(64, 100, 64 + 640, 2000);   // indent 640 / 64 = 10
    {
        CMetafileRecorder recorder;
        CDC& dc = recorder.Dc();
        // Blue is set beforehand, so the check below proves the caller's text colour is restored.
        dc.SetTextColor(RGB(0, 0, 255));
        const HGDIOBJ hFontBefore = ::GetCurrentObject(dc, OBJ_FONT);
        // An unchanged count of live GDI objects shows that printing releases every object it
        // creates.
        const long nLive = CGdiObject::GetLiveObjectCount();
        const CPoint pt = dev->PrintDeviations(&dc, rc, 0, 1, &font, RGB(10, 20, 30));
        EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), hFontBefore);
        EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 255));
        EXPECT_EQ(CGdiObject::GetLiveObjectCount(), nLive);
        const CRecordedDrawing drawing = recorder.Finish();

        // Positions in order: 0, 17, then the record-wide 26 from test 1 of slot 0.
        ASSERT_EQ(drawing.texts.size(), 6u) << CString(drawing.AllText().c_str()).ToAnsi();
        const wchar_t* const order[] = {L"n value.", L"Fewer points.", kNoDepressurization};
        for (int i = 0; i < 3; ++i) {
            // Each deviation is recorded as a dash at the left edge followed by its text at the
            // indent, both on one baseline.
            const CRecordedText& dash = drawing.texts[2 * i];
            const CRecordedText& text = drawing.texts[2 * i + 1];
            EXPECT_EQ(dash.text, L"-");
            EXPECT_EQ(text.text, order[i]);
            EXPECT_EQ(dash.pt.x, 64);
            EXPECT_EQ(text.pt.x, 74);
            EXPECT_EQ(dash.pt.y, text.pt.y);
            EXPECT_EQ(text.colour, RGB(10, 20, 30));
            EXPECT_EQ(text.font.lfHeight, -14);
            if (i > 0) {
                EXPECT_GT(text.pt.y, drawing.texts[2 * i - 1].pt.y);
            }
        }
        EXPECT_EQ(drawing.texts[0].pt.y, 100);
        EXPECT_EQ(pt.x, 64);
        // The returned point is the left edge below the last line, where a caller can continue
        // drawing.
        EXPECT_GT(pt.y, drawing.texts[5].pt.y);
    }
    {
        // A test without a text of its own still shows the record-wide one;
        // with none at all, "None".
        dev->ClearAllDeviations();
        CMetafileRecorder recorder;
        // After clearing, slot 1 test 3 has nothing stored, so its single line reads "None" at the
        // same indent.
        const CPoint pt = dev->PrintDeviations(&recorder.Dc(), rc, 1, 3, &font, RGB(0, 0, 0));
        const CRecordedDrawing drawing = recorder.Finish();
        ASSERT_EQ(drawing.texts.size(), 2u);
        EXPECT_EQ(drawing.texts[1].text, L"None");
        EXPECT_EQ(drawing.texts[1].pt.x, 74);
        EXPECT_GT(pt.y, 100);
    }
}

TEST_F(DeviationsTest, PrintedTextsWrapInsideTheRectangle)
{
    CFont font;
    ASSERT_TRUE(font.CreateFont(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial"));
    dev->SetDeviation(16,
                      L"One or more of the test data points was taken at a building pressure that differed by more "
                      L"than 2.5 Pascals from the target pressure.",
                      0, 0);
    CMetafileRecorder recorder;
    // A 320-wide rectangle gives an indent of 320 / 64 = 5, which is why the text starts at x 5.
    const CPoint pt = dev->PrintDeviations(&recorder.Dc(), CRect(0, 0, 320, 1000), 0, 0, &font, RGB(0, 0, 0));
    const CRecordedDrawing drawing = recorder.Finish();
    ASSERT_GT(drawing.texts.size(), 2u);   // the dash and several lines
    EXPECT_EQ(drawing.texts[1].pt.x, 5);
    int nLastY = -1;
    // Starting at 1 skips the dash, which shares its baseline with the first line; every wrapped
    // line must then lie strictly lower.
    for (size_t i = 1; i < drawing.texts.size(); ++i) {
        EXPECT_GT(drawing.texts[i].pt.y, nLastY);
        nLastY = drawing.texts[i].pt.y;
    }
    EXPECT_GT(pt.y, nLastY);
}
