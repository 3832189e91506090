/*
 * Draws the waveform cell of the file list. ThumbnailComponent fills the list background and
 * places one WaveformDraw inside it, leaving a 1-pixel line above and below. WaveformDraw keeps
 * one AudioThumbnail per source, in lane order. Each thumbnail is taken from the shared cache when
 * the cache holds it complete; otherwise a ThumbnailLoader fills it on the cache's thread. Loaders
 * are always cleared before their thumbnails, so no background slice writes into a freed
 * thumbnail, and change messages from the thumbnails trigger the repaints.
 */
#include "library/ThumbnailComponent.h"

ThumbnailComponent::ThumbnailComponent (AppContext* context)
    : waveformDraw (context, juce::Colour (0xff00c080), juce::Colour (0xff001010))
{
    waveformDraw.setOpaque (true);
    // Clicks pass through both components to the list underneath.
    waveformDraw.setInterceptsMouseClicks (false, false);
    waveformDraw.setVisible (true);
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (waveformDraw);
}

ThumbnailComponent::~ThumbnailComponent() = default;

void ThumbnailComponent::setFiles (const juce::Array<Source>& files)
{
    waveformDraw.setFiles (files);
}

// With only paths, the modification time and length stay 0, so the same paths again compare equal
// and keep their thumbnails, and a length of 0 gives the minimum ratio of 128 frames per point.
void ThumbnailComponent::setFiles (const juce::StringArray& paths)
{
    juce::Array<Source> files;

    for (auto& path : paths)
        files.add ({ path, 0, 0 });

    setFiles (files);
}

void ThumbnailComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));
}

void ThumbnailComponent::resized()
{
    // The width is clamped at 0, and so is the height when it is below 2.
    waveformDraw.setBounds (0, 1, juce::jmax (0, getWidth()), juce::jmax (0, getHeight() - 2));
}

//==============================================================================
ThumbnailComponent::WaveformDraw::WaveformDraw (AppContext* c, juce::Colour waveform, juce::Colour background)
    : context (c), waveformColour (waveform), backgroundColour (background)
{
    jassert (context != nullptr);
}

ThumbnailComponent::WaveformDraw::~WaveformDraw()
{
    clearThumbnails();
}

void ThumbnailComponent::WaveformDraw::clearThumbnails()
{
    loaders.clear();   // each waits for its running slice, so no thread touches a thumbnail below

    for (auto* thumbnail : thumbnails)
    {
        // A freed thumbnail must not call back into this component.
        thumbnail->removeChangeListener (this);
        thumbnail->setSource (nullptr);
    }

    thumbnails.clear();
}

void ThumbnailComponent::WaveformDraw::setFiles (const juce::Array<Source>& newFiles)
{
    // Refreshed for every visible cell on each scroll step and selection change: an unchanged
    // list keeps what it has. Paths compare exactly; another case is another file here.
    if (newFiles == sources)
        return;

    clearThumbnails();
    sources = newFiles;
    files.clear();

    for (auto& source : sources)
        files.add (source.path);

    for (auto& source : sources)
    {
        // A length of 0 (unknown) gives 128, and so does any length up to 128 × 16384 frames.
        const auto ratio = ThumbnailLoader::samplesPerThumbSample (source.lengthInFrames);
        auto* thumbnail = thumbnails.add (new juce::AudioThumbnail (ratio, context->formatManager, context->thumbnailCache));
        thumbnail->addChangeListener (this);

        const juce::File file (source.path);
        // The modification time in the hash makes a rewritten file analysed again.
        const auto hash = juce::FileInputSource (file, true).hashCode();

        // The cached entry is used only when it is fully loaded and has a positive length;
        // otherwise the file is read again from its start.
        if (context->thumbnailCache.loadThumb (*thumbnail, hash) && thumbnail->isFullyLoaded()
            && thumbnail->getTotalLength() > 0)
            continue;

        loaders.push_back (std::make_unique<ThumbnailLoader> (*thumbnail, ratio, context->thumbnailCache,
                                                              context->formatManager, file, hash));
    }

    repaint();
}

bool ThumbnailComponent::WaveformDraw::isLoading() const noexcept
{
    for (auto& loader : loaders)
        if (! loader->isFinished())
            return true;

    return false;
}

// Integer division spreads the remainder so lanes adjoin without gaps or overlap. For example,
// with innerHeight 100 and 3 lanes the spans are 1–34, 34–67 and 67–101; the offset of 1 places
// them below the top border.
juce::Range<int> ThumbnailComponent::WaveformDraw::laneSpan (int index, int numLanes, int innerHeight)
{
    return { 1 + index * innerHeight / numLanes, 1 + (index + 1) * innerHeight / numLanes };
}

void ThumbnailComponent::WaveformDraw::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRect (g.getClipBounds());

    if (thumbnails.isEmpty())
        return;

    const auto innerWidth = juce::jmax (0, getWidth() - 4);
    const auto innerHeight = juce::jmax (0, getHeight() - 2);

    if (innerWidth == 0 || innerHeight == 0)
        return;

    const auto clip = g.getClipBounds();
    // Only the clipped columns inside the inner area, x from 2 to innerWidth + 2, are drawn.
    const auto x0 = juce::jmax (clip.getX(), 2);
    const auto w = juce::jmin (clip.getRight(), innerWidth + 2) - x0;

    if (w <= 0 || clip.getY() >= innerHeight + 1 || clip.getBottom() <= 1)
        return;

    const auto length = thumbnails.getFirst()->getTotalLength();
    // Pixels map to seconds on the first thumbnail's length, which every lane shares. With
    // innerWidth 200, a length of 10 s, x0 52 and w 50, the range is 2.5 to 5.0 s.
    const auto start = (double) (x0 - 2) / innerWidth * length;
    const auto end = (double) (x0 + w - 2) / innerWidth * length;

    g.setColour (waveformColour);

    const auto n = thumbnails.size();

    for (int i = 0; i < n; ++i)
    {
        const auto lane = laneSpan (i, n, innerHeight);
        thumbnails.getUnchecked (i)->drawChannels (g, { x0, lane.getStart(), w, lane.getLength() }, start, end, 1.0f);
    }
}

void ThumbnailComponent::WaveformDraw::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Messages from any other broadcaster are ignored.
    for (auto* thumbnail : thumbnails)
        if (thumbnail == source)
            return repaint();
}
