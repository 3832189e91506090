#include "AppTooltipWindow.h"

AppTooltipWindow::AppTooltipWindow (int delayMs)
    : juce::TooltipWindow (nullptr, delayMs)
{
    juce::Desktop::getInstance().addGlobalMouseListener (&pointer);
}

AppTooltipWindow::~AppTooltipWindow()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (&pointer);
}

juce::String AppTooltipWindow::getTipFor (juce::Component& c)
{
    // A table's row component sits inside the list's own row holder.
    auto* table = c.findParentComponentOfClass<juce::TableListBox>();
    const auto row = table != nullptr ? table->getRowNumberOfComponent (c.getParentComponent()) : -1;

    if (row < 0 || dynamic_cast<juce::TooltipClient*> (&c) == nullptr)
        return juce::TooltipWindow::getTipFor (c);

    // What the framework checks before it asks any component for its tip.
    if (! juce::Process::isForegroundProcess() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        || c.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    auto* model = table->getModel();
    const auto columnId = table->getHeader().getColumnIdAtX (c.getLocalPoint (nullptr, pointer.position).x);
    return model != nullptr && columnId != 0 ? model->getCellTooltip (row, columnId) : juce::String();
}
