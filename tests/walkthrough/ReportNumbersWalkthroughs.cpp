// The numbers of the printed test report, as a reader of the PDF finds them:
// each result row of File > Print Report to PDF File > Test Report carries
// its label's unit and no other, and the rows agree with one another and
// with the building's dimensions (a per-area row is its area divided by the
// building's floor or envelope area; a leakage area printed in ft² is the
// same area printed in m²). No table cell of the report prints an ellipsis
// alone. The report is read back with pdftotext, run through Wine's
// "start /unix" as a reader on the Linux side would run it.
//
// The results page paints its texts (no control holds them), so another
// process cannot read them; the report's rows are judged against the
// building's own figures and against each other instead.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Walkthrough.h"

namespace {

using drive::Match;
using drive::Window;

constexpr double kSquareFeetPerSquareMetre = 10.76391041671;

enum class Leakage { kAsSaved, kInches, kCentimetres };

struct ReportCase {
    const char* name;
    const wchar_t* fixture;  // under tests/
    bool iso;
    bool twoDirections;
    std::vector<Leakage> units;  // one report for each, in one session
};

void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A printed number: its value and the half of its last digit.
struct Printed {
    double value = 0;
    double halfDigit = 0;
    std::string text;
};

// The numbers of a row after its label (the texts after the last letter or
// unit character that precedes the first number).
std::vector<Printed> Numbers(const std::string& row)
{
    std::vector<Printed> numbers;
    // A value's uncertainty, "(+/- 4.4 %)", is not a value of its own.
    static const std::regex uncertainty(R"(\(\+/-[^)]*\))");
    const std::string values = std::regex_replace(row, uncertainty, " ");
    static const std::regex number(R"((^|\s)(-?\d+(\.\d+)?)(?=\s|$))");
    for (std::sregex_iterator it(values.begin(), values.end(), number), end; it != end; ++it) {
        Printed p;
        p.text = (*it)[2].str();
        p.value = std::stod(p.text);
        const size_t dot = p.text.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(p.text.size() - dot - 1);
        p.halfDigit = 0.5 * std::pow(10.0, -decimals);
        numbers.push_back(p);
    }
    return numbers;
}

// The lines where an ellipsis stands alone, as a cell cut to nothing
// prints it: "..." between blanks or at a line's ends.
std::vector<std::string> BareEllipsisLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            if (word == "..." || word == "\u2026") {
                found.push_back(line);
                break;
            }
    }
    return found;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// a / b as printed, within what the printed digits of both allow.
void ExpectQuotient(const Printed& quotient, const Printed& a, double b, const std::string& what)
{
    const double expected = a.value / b;
    const double tolerance = quotient.halfDigit + a.halfDigit / b + 1e-12;
    EXPECT_NEAR(expected, quotient.value, tolerance) << what << ": " << quotient.text << " printed, " << a.text
                                                     << " / " << b << " expected";
}

// The ISO leakage-area rows of a report: the three lines that follow the
// "Leakage Areas" heading and name ELA.
std::vector<std::string> IsoAreaRows(const std::vector<std::string>& lines)
{
    std::vector<std::string> rows;
    bool inAreas = false;
    for (const std::string& line : lines) {
        if (line.find("Leakage Area") != std::string::npos)
            inAreas = true;
        else if (inAreas && line.find("ELA") != std::string::npos && rows.size() < 3)
            rows.push_back(line);
    }
    return rows;
}

std::string DoubleValue(const std::wstring& file, const wchar_t* key)
{
    return drive::Utf8(walkthrough::FileValue(file, key));
}

class ReportNumbersTest : public walkthrough::ProgramTest, public ::testing::WithParamInterface<ReportCase> {
protected:
    void SetUp() override
    {
        m_folder = walkthrough::FreshFolder(walkthrough::TestFolderName());
        ProgramTest::SetUp();
    }

    // The fixture through File > Retrieve Existing Test, a copy of it in the
    // test's folder; the file's text for its dimensions.
    std::wstring OpenFixture()
    {
        return walkthrough::ReadTestFile(walkthrough::OpenFixtureCopy(m_program, GetParam().fixture, m_folder));
    }

    // Options > Units Selection, the leakage unit chosen, OK.
    void ChooseLeakageUnit(Leakage unit)
    {
        if (unit == Leakage::kAsSaved)
            return;
        m_program.Menu({L"Options", L"Units Selection"});
        const Window units = m_program.WaitWindow(L"Units Selection");
        units.Child(unit == Leakage::kInches ? IDC_UNITS_LEAKAGE_IN : IDC_UNITS_LEAKAGE_CM).SetChecked(true);
        units.Click(IDOK);
        units.WaitGone();
        m_main.WaitEnabled();
    }

    std::string PrintReport(int n)
    {
        const std::wstring pdf = m_folder + L"\\report" + std::to_wstring(n) + L".pdf";
        m_program.Menu({L"File", L"Print Report to PDF File", L"Test Report"});
        m_program.ChooseFile(pdf);
        drive::WaitUntil([&] { return walkthrough::FileExists(pdf); }, L"the PDF report " + pdf,
                         m_program.Timeout());
        m_main.WaitEnabled();
        return walkthrough::PdfText(pdf);
    }

    std::wstring m_folder;
};

TEST_P(ReportNumbersTest, ResultRowsCarryTheirLabelsUnitAndAgree)
{
    const ReportCase& c = GetParam();
    const std::wstring file = OpenFixture();
    const bool metricDimensions = walkthrough::FileValue(file, L"Building_Dimension_Units:") == L"m";
    const std::string floorText = DoubleValue(file, L"Floor:");
    const std::string surfaceText = DoubleValue(file, L"Surface:");
    std::vector<double> isoArea;  // ELA50 of the first column, in m², for each report
    int n = 0;
    for (const Leakage unit : c.units) {
        ChooseLeakageUnit(unit);
        const std::string text = PrintReport(++n);
        SCOPED_TRACE("report " + std::to_string(n) + ":\n" + text);
        const std::vector<std::string> lines = Lines(text);
        // Every test data page prints its environment table, and no cell of
        // any table prints an ellipsis alone.
        EXPECT_NE(std::string::npos, text.find("Environmental Data"));
        for (const std::string& line : BareEllipsisLines(lines))
            ADD_FAILURE() << "an ellipsis alone in: " << line;
        const bool inches = unit == Leakage::kInches ||
                            (unit == Leakage::kAsSaved &&
                             walkthrough::FileValue(file, L"Leakage_Dimension_Units:") == L"in");
        if (!c.iso) {
            // EqLA and ELA rows: their values in the chosen unit, never the other.
            const std::string own = inches ? "in\u00B2" : "cm\u00B2";
            const std::string other = inches ? "cm\u00B2" : "in\u00B2";
            int rows = 0;
            for (const std::string& line : lines)
                if (line.find("EqLA") != std::string::npos || line.find("ELA") != std::string::npos) {
                    ++rows;
                    EXPECT_EQ(std::string::npos, line.find(other)) << line;
                }
            EXPECT_NE(std::string::npos, text.find(own)) << "the leakage areas in " << own;
            EXPECT_GE(rows, 2) << "the EqLA and ELA rows";
            continue;
        }

        // ISO 9972: ELA50 in m² (leakage unit cm) or ft² (in); the rows per
        // floor and per envelope area as ratios of like units, each printed
        // once, under the label, their values bare numbers.
        const std::string area = inches ? "ft\u00B2" : "m\u00B2";
        const std::string ratio = area + "/" + area;
        const std::vector<std::string> rows = IsoAreaRows(lines);
        ASSERT_EQ(3u, rows.size()) << "the three ELA rows";
        EXPECT_NE(std::string::npos, rows[0].find(area)) << rows[0];
        EXPECT_EQ(std::string::npos, rows[0].find(inches ? "m\u00B2" : "ft\u00B2")) << rows[0];
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(1u, Count(rows[i], "\u00B2/")) << "one unit in: " << rows[i];
            EXPECT_NE(std::string::npos, rows[i].find(ratio)) << rows[i];
        }
        const size_t columns = c.twoDirections ? 3 : 1;  // depressurization, pressurization, mean
        std::vector<std::vector<Printed>> values;
        for (const std::string& row : rows) {
            values.push_back(Numbers(row.substr(row.find("\u00B2") + 2)));
            ASSERT_EQ(columns, values.back().size()) << "values of: " << row;
        }
        // The building's areas in the leakage area's unit.
        const double toArea = metricDimensions == inches ? (inches ? kSquareFeetPerSquareMetre
                                                                   : 1.0 / kSquareFeetPerSquareMetre)
                                                         : 1.0;
        for (size_t col = 0; col < columns; ++col) {
            const Printed& ela = values[0][col];
            EXPECT_GT(ela.value, 0.0) << "ELA50 column " << col;
            if (!floorText.empty())
                ExpectQuotient(values[1][col], ela, std::stod(floorText) * toArea, "ELA F50 column " + std::to_string(col));
            if (!surfaceText.empty())
                ExpectQuotient(values[2][col], ela, std::stod(surfaceText) * toArea,
                               "ELA E50 column " + std::to_string(col));
        }
        if (c.twoDirections) {
            // The mean of the two directions.
            const double mean = (values[0][0].value + values[0][1].value) / 2;
            EXPECT_NEAR(mean, values[0][2].value, values[0][2].halfDigit + values[0][0].halfDigit) << "ELA50 mean";
        }
        isoArea.push_back(values[0][0].value / (inches ? kSquareFeetPerSquareMetre : 1.0));
    }
    // The same leakage area whatever unit prints it (within 1 % for the
    // printed digits).
    for (size_t i = 1; i < isoArea.size(); ++i)
        EXPECT_NEAR(isoArea[0], isoArea[i], 0.01 * isoArea[0]) << "ELA50 in m² of report 1 and " << i + 1;
}

// ISO 9972 with both directions: the two-direction report once printed the
// Canadian EqLA at 10 Pa in its first leakage-area row, and with the leakage
// area in inches two units in each row.
INSTANTIATE_TEST_SUITE_P(
    Standards, ReportNumbersTest,
    ::testing::Values(
        ReportCase{"CgsbOneDirection", L"walkthrough/fixtures/maple-house.bld", false, false,
                   {Leakage::kAsSaved, Leakage::kCentimetres}},
        ReportCase{"CgsbBothDirections", L"report/files/cgsb-both-directions.bld", false, true,
                   {Leakage::kAsSaved, Leakage::kInches}},
        ReportCase{"En13829OneDirection", L"report/files/en13829-pressurization.bld", false, false,
                   {Leakage::kAsSaved, Leakage::kInches}},
        ReportCase{"En13829BothDirections", L"report/files/en13829-both-directions.bld", false, true,
                   {Leakage::kAsSaved, Leakage::kCentimetres}},
        ReportCase{"AstmOneDirection", L"report/files/astm-e779-depressurization.bld", false, false,
                   {Leakage::kAsSaved, Leakage::kCentimetres}},
        ReportCase{"AstmBothDirections", L"app/files/astm-both-directions.bld", false, true,
                   {Leakage::kAsSaved, Leakage::kInches}},
        ReportCase{"IsoOneDirection", L"app/files/iso-export-pressurization.bld", true, false,
                   {Leakage::kCentimetres, Leakage::kInches}},
        ReportCase{"IsoBothDirections", L"walkthrough/fixtures/iso-both-directions.bld", true, true,
                   {Leakage::kCentimetres, Leakage::kInches}},
        ReportCase{"IsoBothDirectionsSecondHouse", L"report/files/iso9972-both-directions.bld", true, true,
                   {Leakage::kAsSaved, Leakage::kInches, Leakage::kCentimetres}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

}  // namespace
