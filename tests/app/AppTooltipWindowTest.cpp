#include "app/AppTooltipWindow.h"
#include "support/ComponentTestSupport.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

namespace
{
struct CellTipsModel : juce::TableListBoxModel
{
    int getNumRows() override { return 3; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}

    juce::String getCellTooltip (int row, int columnId) override
    {
        return columnId == 3 ? juce::String() : "row " + juce::String (row) + " column " + juce::String (columnId);
    }
};
} // namespace

// A table row's tip is the one of the cell under the pointer as the last mouse event left it (the
// events are what the window system reports; no round trip to ask where the pointer is now).
TEST (AppTooltipWindow, TableRowTipIsTheCellUnderTheLastPointerEvent)
{
    WAVORIUM_REQUIRE_DISPLAY();

    AppTooltipWindow tips (700);
    CellTipsModel model;
    juce::TableListBox table ({}, &model);
    table.setRowHeight (20);

    for (int id = 1; id <= 3; ++id)
        table.getHeader().addColumn ("column " + juce::String (id), id, 100, 30, -1, juce::TableHeaderComponent::notSortable);

    juce::TextButton button ("button");
    button.setTooltip ("press to go on");

    juce::Component window;
    window.addAndMakeVisible (table);
    window.addAndMakeVisible (button);
    table.setBounds (0, 0, 300, 200);
    button.setBounds (0, 200, 300, 30);
    ASSERT_TRUE (testing_support::showInFront (window, { 60, 60, 300, 230 }));

    const auto headerHeight = table.getHeader().getHeight();
    struct Case { juce::Point<int> at; const char* tip; };

    for (auto c : { Case { { 50, headerHeight + 10 }, "row 0 column 1" },
                    Case { { 150, headerHeight + 30 }, "row 1 column 2" },
                    Case { { 250, headerHeight + 50 }, "" },
                    Case { { 60, headerHeight + 50 }, "row 2 column 1" },
                    Case { { 199, headerHeight + 5 }, "row 0 column 2" } })
    {
        testing_support::sendMouse (table, c.at, false);
        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        ASSERT_NE (under, nullptr) << c.at.toString();
        EXPECT_EQ (tips.getTipFor (*under), c.tip) << c.at.toString();
    }

    // Anything else answers as the framework's tooltip window does.
    testing_support::sendMouse (button, { 10, 10 }, false);
    ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &button);
    EXPECT_EQ (tips.getTipFor (button), "press to go on");
}
