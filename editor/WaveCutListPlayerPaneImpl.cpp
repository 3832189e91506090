#include "editor/WaveCutListPlayerPaneImpl.h"
#include "app/AppCommands.h"

WaveCutListPlayerPaneImpl::WaveCutListPlayerPaneImpl (AppContext* contextToUse, WaveCutListDocument* documentToUse,
                                                      WaveCutListPlayer* playerToUse)
    : context (contextToUse), document (documentToUse), player (playerToUse)
{
    setOpaque (true);
}

WaveCutListPlayerPaneImpl::~WaveCutListPlayerPaneImpl() = default;

bool WaveCutListPlayerPaneImpl::updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const bool answers = (id >= AppCommandIDs::cut && id <= AppCommandIDs::del)
                      || (id >= AppCommandIDs::save && id <= AppCommandIDs::mixer);

    if (! answers)
        return false;

    info.setActive (false);
    return true;
}

bool WaveCutListPlayerPaneImpl::performCommand (const juce::ApplicationCommandTarget::InvocationInfo&)
{
    return false;
}

juce::int64 WaveCutListPlayerPaneImpl::getCursorPositionInSamples() const
{
    return 0;
}

juce::Range<juce::int64> WaveCutListPlayerPaneImpl::getSelectionInSamples() const
{
    return {};
}

void WaveCutListPlayerPaneImpl::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
