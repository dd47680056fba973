// The device connection dialog against the gauge simulator, which the
// program reaches on COM211 (see walkthrough::SimulatedGauge).
#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Window;

namespace {

// A program test whose gauge simulator, its building plant on, exists before the program starts
// and is reset only after the program's teardown.
class GaugeTest : public walkthrough::ProgramTest {
protected:
    void SetUp() override
    {
        // The simulator is made before ProgramTest::SetUp starts the program, so the program finds
        // it from the start.
        m_gauge = std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{"plant on"});
        ProgramTest::SetUp();
    }

    void TearDown() override
    {
        // The reverse order of SetUp: the program goes first, then the simulator.
        ProgramTest::TearDown();
        m_gauge.reset();
    }

    // The bytes the simulator has received ("rx=<n>" of its stats).
    long Received()
    {
        // Takes the number after "rx=": stats holding "rx=42 tx=7" give 42, as stol stops at the
        // space; with no "rx=" it throws a Failure.
        const std::string stats = m_gauge->Command("stats");
        const size_t at = stats.find("rx=");
        if (at == std::string::npos)
            throw drive::Failure(L"no byte count in the simulator's stats: " + drive::Wide(stats));
        return std::stol(stats.substr(at + 3));
    }

    std::unique_ptr<walkthrough::SimulatedGauge> m_gauge;
};

}  // namespace

TEST_F(GaugeTest, TheDeviceConnectionDialogScansTheGaugeAndTakesItsPort)
{
    // Nothing sent yet: merely starting the program must not talk to the gauge.
    EXPECT_EQ(Received(), 0) << "the program talked to the gauge before it was asked to";

    m_program.Menu({L"Options", L"Device Connection"});
    const Window connection = m_program.WaitWindow(L"Device Connection");
    const Window autoSelect = connection.Child(IDC_PORT_AUTO_SELECT);
    const Window primary = connection.Child(IDC_PORT_PRIMARY);
    EXPECT_EQ(autoSelect.Text(), L"AUTO SELECT  (Primary Device Only)");
    EXPECT_TRUE(autoSelect.IsChecked());
    EXPECT_FALSE(primary.IsEnabled());

    connection.Click(L"Scan for Devices");
    const Window scan = m_program.WaitWindow(L"Scan for Devices");
    // The connection dialog stays disabled while the scan dialog is open over it.
    EXPECT_FALSE(connection.IsEnabled());
    scan.Click(L"Start Scan");
    const Window report = scan.Child(IDC_SCAN_REPORT);
    report.WaitTextContains(L"COM Port Connections");
    const std::wstring found = report.Text();
    EXPECT_NE(found.find(L"COM211:"), std::wstring::npos) << drive::Utf8(found);
    EXPECT_NE(found.find(L"is connected to this COM port."), std::wstring::npos) << drive::Utf8(found);
    scan.Click(IDOK);
    scan.WaitGone();

    // The port chosen by hand: AUTO SELECT off frees the port list.
    connection.WaitEnabled();
    // Unchecking AUTO SELECT is what enables the port list, hence the wait on it next.
    autoSelect.SetChecked(false);
    primary.WaitEnabled();
    primary.Select(L"COM211");
    EXPECT_EQ(primary.SelectedText(), L"COM211");
    connection.Click(IDOK);
    connection.WaitGone();
    m_main.WaitEnabled();

    // Bytes arriving after OK show the program used the port chosen by hand.
    EXPECT_GT(Received(), 0);
}
