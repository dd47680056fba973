// The filter of numeric edit fields: its rules on the text alone, then
// characters typed through WM_CHAR into real edits of a dialog whose change
// notifications call the view's filter, as the program's pages do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Simbrel1View.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

// Each case gives the text after the call and its result; the result appears to be the index where
// the last removal happened, or -1 when nothing went. For example, "5-3-" with the minus required
// first loses index 1 to give "53-", then the new index 2 to give "53", so the result is 2.
TEST(NumericFilterTest, RemoveExtraCharRemovesAMisplacedFirstAndASecondOccurrence)
{
    struct Case {
        int bMustBeFirst;
        const wchar_t* text;
        wchar_t ch;
        const wchar_t* expected;
        int nResult;
    };
    const Case cases[] = {
        {1, L"5-", L'-', L"5", 1},
        {1, L"-5", L'-', L"-5", -1},
        {1, L"-5-", L'-', L"-5", 2},
        {1, L"--5", L'-', L"-5", 1},
        {1, L"5-3-", L'-', L"53", 2},  // both go in one call
        {1, L"", L'-', L"", -1},
        {0, L"1.2.3", L'.', L"1.23", 3},
        {0, L".5", L'.', L".5", -1},
        {0, L"12", L'.', L"12", -1},
        {0, L"1..", L'.', L"1.", 2},
    };
    // The first message shows the text after the call and the second the input, so a failing case
    // names both.
    for (const Case& c : cases) {
        CString strText = c.text;
        const int nResult = CSimbrel1View::RemoveExtraChar(c.bMustBeFirst, strText, c.ch);
        EXPECT_EQ(strText, CString(c.expected)) << strText.ToAnsi();
        EXPECT_EQ(nResult, c.nResult) << CString(c.text).ToAnsi();
    }
}

// The cases expect a change count of 2 for a comma pass and 1 for any other single correction,
// with the caret at the removed character's index in the whole text. In the multi-line case
// "-1.5\r\n2-", the bad minus sits at offset 7, counting the line break's two characters.
TEST(NumericFilterTest, EachRunMakesOneCorrectionForTheFieldsFlags)
{
    struct Case {
        const char* name;
        const wchar_t* text;
        int bNoMinus;
        int bNoPoint;
        const wchar_t* expected;
        int nChange;
        int nCaret;
    };
    const Case cases[] = {
        {"commas go first, all of them", L"1,2,3a", 0, 0, L"123a", 2, 1},
        {"a letter", L"12a3", 0, 0, L"123", 1, 2},
        {"the first disallowed character only", L"a1b", 0, 0, L"1b", 1, 0},
        {"a blank", L"1 5", 0, 0, L"15", 1, 1},
        {"minus allowed", L"-1.5", 0, 0, L"-1.5", 0, 0},
        {"minus not allowed", L"-1.5", 1, 0, L"1.5", 1, 0},
        {"point not allowed", L"1.5", 0, 1, L"15", 1, 1},
        {"point and minus not allowed", L".5", 1, 1, L"5", 1, 0},
        {"minus not first", L"5-", 0, 0, L"5", 1, 1},
        {"a second minus", L"-5-", 0, 1, L"-5", 1, 2},
        {"a second point", L"1.2.3", 0, 0, L"1.23", 1, 3},
        {"minus rule before point rule", L"1.2.3-", 0, 0, L"1.2.3", 1, 5},
        {"nothing to do", L"12.5", 0, 0, L"12.5", 0, 0},
        {"empty", L"", 1, 1, L"", 0, 0},
        {"lines: first line right, second fixed", L"-1.5\r\n2-", 0, 0, L"-1.5\r\n2", 1, 7},
        {"lines: stops after the first line that changes", L"1.2.\r\n3..", 0, 0, L"1.2\r\n3..", 1, 3},
        {"lines: each line may start with minus", L"-1\r\n-2", 0, 0, L"-1\r\n-2", 0, 0},
        {"lines: a letter anywhere", L"1\r\nx", 0, 0, L"1\r\n", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString strText = c.text;
        // The caret starts at -1 so a run that never sets it cannot pass by chance; it is compared
        // only when a change was reported.
        int nCaret = -1;
        EXPECT_EQ(CSimbrel1View::CleanNumericText(strText, c.bNoMinus, c.bNoPoint, nCaret), c.nChange);
        EXPECT_EQ(strText, CString(c.expected)) << strText.ToAnsi();
        if (c.nChange != 0) {
            EXPECT_EQ(nCaret, c.nCaret);
        }
    }
}

namespace {

// The two fields noted as warning about commas are the ones whose handlers below pass 1 as the
// filter's first flag.
enum : WORD {
    IDC_ANY = 1001,       // warns about commas
    IDC_NO_MINUS = 1002,  // warns about commas
    IDC_NO_POINT = 1003,
    IDC_DIGITS = 1004,
    IDC_LINES = 1005,
    IDC_NAME = 1006,  // not numeric; typing in it sets IDC_DIGITS
};

// A page with numeric fields whose change notifications call the filter.
class CNumericDialog : public CDialog {
public:
    // The edits are laid out in an in-memory template, so the test needs no resource file; each
    // has a tab stop so the dialog manager can focus it.
    explicit CNumericDialog(CSimbrel1View* pView)
        : m_pView(pView), m_template(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 130, L"Numbers")
    {
        const DWORD V = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
        m_template.AddControl(L"EDIT", IDC_ANY, V | ES_AUTOHSCROLL, 10, 10, 80, 14);
        m_template.AddControl(L"EDIT", IDC_NO_MINUS, V | ES_AUTOHSCROLL, 10, 28, 80, 14);
        m_template.AddControl(L"EDIT", IDC_NO_POINT, V | ES_AUTOHSCROLL, 10, 46, 80, 14);
        m_template.AddControl(L"EDIT", IDC_DIGITS, V | ES_AUTOHSCROLL, 10, 64, 80, 14);
        // With ES_WANTRETURN, a carriage return typed through WM_CHAR puts a line break into the
        // text instead of reaching the dialog's default button.
        m_template.AddControl(L"EDIT", IDC_LINES, V | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 100, 10, 90,
                              50);
        m_template.AddControl(L"EDIT", IDC_NAME, V | ES_AUTOHSCROLL, 10, 82, 80, 14);
    }

    // The dialog is created modeless with no parent, so the test keeps running and drives it by
    // posting messages and pumping.
    BOOL CreateModeless() { return CreateIndirect(m_template.Get(), nullptr); }
    HWND Item(int nID) const { return ::GetDlgItem(m_hWnd, nID); }

    // Every filter result is kept in notification order, so a test can check that a change ran the
    // filter and what the filter returned.
    std::vector<int> m_results;

protected:
    // The arguments after the dialog are the comma-warning flag, the no-minus flag and the
    // no-point flag, matching the case tables above.
    void OnAnyChange() { m_results.push_back(m_pView->FilterNumericEdit(this, 1, 0, 0)); }
    void OnNoMinusChange() { m_results.push_back(m_pView->FilterNumericEdit(this, 1, 1, 0)); }
    void OnNoPointChange() { m_results.push_back(m_pView->FilterNumericEdit(this, 0, 0, 1)); }
    void OnDigitsChange() { m_results.push_back(m_pView->FilterNumericEdit(this, 0, 1, 1)); }
    void OnLinesChange() { m_results.push_back(m_pView->FilterNumericEdit(this, 0, 0, 0)); }
    // The program fills a numeric field from what is typed elsewhere.
    void OnNameChange() { SetDlgItemText(IDC_DIGITS, std::to_wstring(GetWindowTextLengthOf(IDC_NAME)).c_str()); }

private:
    // Reads the length straight from the control, so the count is current inside the name field's
    // own change notification.
    int GetWindowTextLengthOf(int nID) const { return ::GetWindowTextLengthW(Item(nID)); }

    CSimbrel1View* m_pView;
    CMemoryDialogTemplate m_template;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNumericDialog, CDialog)
    ON_EN_CHANGE(IDC_ANY, OnAnyChange)
    ON_EN_CHANGE(IDC_NO_MINUS, OnNoMinusChange)
    ON_EN_CHANGE(IDC_NO_POINT, OnNoPointChange)
    ON_EN_CHANGE(IDC_DIGITS, OnDigitsChange)
    ON_EN_CHANGE(IDC_LINES, OnLinesChange)
    ON_EN_CHANGE(IDC_NAME, OnNameChange)
END_MESSAGE_MAP()

class NumericEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dialog.CreateModeless());
        m_dialog.ShowWindow(SW_SHOW);
        // Pumping lets activation and focus settle before the first keystroke is posted.
        PumpPending();
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        EXPECT_TRUE(m_answerer.AllRepliesUsed());
    }

    // Focus moves only when needed, because moving focus to an edit through the dialog manager
    // selects its whole text, and the next typed character would then replace it.
    void Focus(int nID)
    {
        if (::GetFocus() != m_dialog.Item(nID)) {
            m_dialog.GotoDlgCtrl(m_dialog.GetDlgItem(nID));
            PumpPending();
        }
    }
    // Focuses the field and types the characters one by one, as a user does.
    void Type(int nID, const wchar_t* pszChars)
    {
        Focus(nID);
        // The lParam of 1 is a repeat count of one. Each character is pumped before the next, so
        // its change notification and filtering finish first.
        for (; *pszChars != 0; ++pszChars) {
            ::PostMessageW(m_dialog.Item(nID), WM_CHAR, *pszChars, 1);
            PumpPending();
        }
    }
    std::wstring Text(int nID) const { return WindowText(m_dialog.Item(nID)); }
    int Caret(int nID) const
    {
        DWORD dwStart = 0;
        DWORD dwEnd = 0;
        ::SendMessageW(m_dialog.Item(nID), EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart),
                       reinterpret_cast<LPARAM>(&dwEnd));
        // The filter is expected to leave an empty selection, so a range here means the caret was
        // not put back.
        EXPECT_EQ(dwStart, dwEnd) << "a selection instead of a caret";
        return static_cast<int>(dwStart);
    }
    void PutCaret(int nID, int nIndex)
    {
        ::SendMessageW(m_dialog.Item(nID), EM_SETSEL, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(nIndex));
    }
    // Besides counting comma warnings, it checks that every one carries the same text, icon, kind
    // and help topic.
    size_t CommaWarnings() const
    {
        size_t n = 0;
        for (const auto& shown : m_answerer.programMessages) {
            if (shown.nIDText != IDS_MSG_COMMA_IN_NUMBER)
                continue;
            ++n;
            EXPECT_EQ(shown.text,
                      L"WARNING! You have entered\na comma in a numeric field.\nCommas are not allowed.\n\n"
                      L"Use periods to denote decimal points. ");
            EXPECT_EQ(shown.nIcon, 175);
            EXPECT_EQ(shown.nKind, 0);
            EXPECT_EQ(shown.nHelpTopic, 255);
        }
        return n;
    }

    // Members are built in declaration order: the answerer comes before the scope that installs
    // it, and the view comes before the dialog that keeps a pointer to it.
    CTestView m_view{L"numericroot"};
    CTestAnswerer m_answerer;
    CScopedAnswerer m_scope{m_answerer};
    CNumericDialog m_dialog{m_view.Get()};
};

}  // namespace

TEST_F(NumericEditTest, ATypedCommaIsRemovedWithTheWarningAndTheCaretStaysWhereItWasTyped)
{
    m_answerer.ReplyToProgramMessage(IDS_MSG_COMMA_IN_NUMBER, IDOK);
    // The comma is the second character, so it is removed at index 1 and the caret stays there.
    Type(IDC_ANY, L"1,");
    EXPECT_EQ(Text(IDC_ANY), L"1");
    EXPECT_EQ(Caret(IDC_ANY), 1);
    EXPECT_EQ(CommaWarnings(), 1u);
    Type(IDC_ANY, L"5");
    EXPECT_EQ(Text(IDC_ANY), L"15");

    // In the middle of the text.
    m_answerer.ReplyToProgramMessage(IDS_MSG_COMMA_IN_NUMBER, IDOK);
    // The caret is placed between "1" and "5", so the comma goes in mid-text and the caret must
    // return to index 1, not move to the end.
    PutCaret(IDC_ANY, 1);
    Type(IDC_ANY, L",");
    EXPECT_EQ(Text(IDC_ANY), L"15");
    EXPECT_EQ(Caret(IDC_ANY), 1);
    EXPECT_EQ(CommaWarnings(), 2u);

    // A pasted "1,5" as one change.
    m_answerer.ReplyToProgramMessage(IDS_MSG_COMMA_IN_NUMBER, IDOK);
    ::SetWindowTextW(m_dialog.Item(IDC_NO_MINUS), L"");
    m_dialog.GotoDlgCtrl(m_dialog.GetDlgItem(IDC_NO_MINUS));
    ::SendMessageW(m_dialog.Item(IDC_NO_MINUS), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"1,5"));
    EXPECT_EQ(Text(IDC_NO_MINUS), L"15");
    EXPECT_EQ(Caret(IDC_NO_MINUS), 1);
    EXPECT_EQ(CommaWarnings(), 3u);

    // Fields without the warning flag lose the comma silently.
    Type(IDC_NO_POINT, L"2,5");
    Type(IDC_DIGITS, L"3,5");
    EXPECT_EQ(Text(IDC_NO_POINT), L"25");
    EXPECT_EQ(Text(IDC_DIGITS), L"35");
    EXPECT_EQ(CommaWarnings(), 3u);
}

TEST_F(NumericEditTest, TypedCharactersThatAreNotAllowedAreRemovedWhereTheyWereTyped)
{
    struct TypeCase {
        const char* name;
        int nID;
        const wchar_t* initial;
        int nCaretBefore;
        const wchar_t* typed;
        const wchar_t* expected;
        int nCaretAfter;
    };
    // In the last case, "." typed at index 0 of "1.5" gives ".1.5". The old point at index 2 is
    // now the second one and is removed, giving ".15" with the caret at 2.
    const TypeCase cases[] = {
        {"a letter between digits", IDC_ANY, L"123", 1, L"a", L"123", 1},
        {"digits after a removed letter", IDC_ANY, L"", 0, L"12a3", L"123", 3},
        {"minus after the first character", IDC_ANY, L"", 0, L"5-", L"5", 1},
        {"a second minus", IDC_ANY, L"", 0, L"--5", L"-5", 2},
        {"minus first", IDC_ANY, L"", 0, L"-5.25", L"-5.25", 5},
        {"a second point", IDC_ANY, L"", 0, L"1.2.3", L"1.23", 4},
        {"no minus at all", IDC_NO_MINUS, L"", 0, L"-7.5", L"7.5", 3},
        {"no point at all", IDC_NO_POINT, L"", 0, L"-7.5", L"-75", 3},
        {"digits only", IDC_DIGITS, L"", 0, L".5-", L"5", 1},
        // The earlier point is the second one now, and it goes.
        {"a point typed before the first", IDC_ANY, L"1.5", 0, L".", L".15", 2},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetWindowTextW(m_dialog.Item(c.nID), c.initial);
        Focus(c.nID);
        PutCaret(c.nID, c.nCaretBefore);
        Type(c.nID, c.typed);
        EXPECT_EQ(Text(c.nID), c.expected);
        EXPECT_EQ(Caret(c.nID), c.nCaretAfter);
    }
}

TEST_F(NumericEditTest, MultiLineFieldsAreFilteredLineByLine)
{
    // Each typed carriage return becomes "\r\n". The minus in "1-2" and the second point in
    // "3.4.5" go, while "-6" may start its own line. The caret ends at 2+2+4+2+2 = 12, the end of
    // the text.
    Type(IDC_LINES, L"1-2\r3.4.5\r-6");
    EXPECT_EQ(Text(IDC_LINES), L"12\r\n3.45\r\n-6");
    EXPECT_EQ(Caret(IDC_LINES), 12);

    ::SetWindowTextW(m_dialog.Item(IDC_LINES), L"");
    PutCaret(IDC_LINES, 0);
    ::SendMessageW(m_dialog.Item(IDC_LINES), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"1-2\r\n3-4"));
    EXPECT_EQ(Text(IDC_LINES), L"12\r\n34");
}

TEST_F(NumericEditTest, OnlyTheFocusedEditThatNotifiedIsFiltered)
{
    // Typing in the name field makes the program set a numeric field; the
    // filter it calls must not touch the name being typed.
    Type(IDC_NAME, L"Smith");
    EXPECT_EQ(Text(IDC_NAME), L"Smith");
    EXPECT_EQ(Text(IDC_DIGITS), L"5");

    // A numeric field set by the program while another field has the focus
    // is left as it is.
    Focus(IDC_ANY);
    const size_t nBefore = m_dialog.m_results.size();
    ::SetWindowTextW(m_dialog.Item(IDC_NO_POINT), L"1.5x");
    EXPECT_EQ(Text(IDC_NO_POINT), L"1.5x");
    ASSERT_EQ(m_dialog.m_results.size(), nBefore + 1);
    EXPECT_EQ(m_dialog.m_results.back(), 0);

    // Called outside a change notification, it changes nothing either.
    Focus(IDC_NAME);
    ::SetWindowTextW(m_dialog.Item(IDC_ANY), L"1a");
    Focus(IDC_ANY);
    // The filter is called directly with the field focused but outside any change notification,
    // and it returns 0 without touching the text.
    EXPECT_EQ(m_view->FilterNumericEdit(&m_dialog, 0, 0, 0), 0);
    EXPECT_EQ(Text(IDC_ANY), L"1a");
}
