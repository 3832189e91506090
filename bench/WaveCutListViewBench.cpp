// Painting the waveform canvas: a 1600 × 800 visible area over 8-channel signal sources of 1 minute
// and 3 hours (thumbnails loaded), one paint after each view change, at full zoom-out, 60000 (the
// most thumbnail entries per column), 511 (the most samples per column), 128 and 32 frames per
// pixel and the maximum zoom, at the start, middle and end. Against, in the same run, a
// baseline that fills the same area with the lanes and one 1-px wide rectangle per column and lane.
// Counters per zoom: ms_1min, ms_3h (mean paint), baseline_ms, ratio_3h_to_1min (goal ≤ 1.2 at full
// zoom-out and 32 frames per pixel) and worst_vs_baseline (the slowest paint over the baseline;
// goal ≤ 3 everywhere).

#include "editor/WaveCutListPlotPane.h"

#include "BenchTiming.h"
#include "editor/WaveCutListTestSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <thread>

namespace
{
constexpr int visibleWidth = 1600, visibleHeight = 800, thickness = 16;
constexpr int numChannels = 8;
constexpr juce::int64 oneMinute = 48000 * 60;
constexpr juce::int64 threeHours = oneMinute * 180;

struct Shown
{
    Shown (juce::AudioFormatManager& formats, const cut_list_test::TempFolder& folder, int id, juce::int64 frames)
        : length (frames), view (formats)
    {
        source = cut_list_test::makeSignalSource (formats, folder, id, frames, numChannels);
        view.setScrollBarThickness (thickness);
        view.setSize (visibleWidth + thickness, visibleHeight + thickness);
        view.setCutList (48000, numChannels, { { source, 0, frames } }, true);
    }

    bool isLoaded() const
    {
        auto* thumbnail = view.getPlotPane().getThumbnail (source->files[0]);
        return thumbnail != nullptr && thumbnail->isFullyLoaded();
    }

    juce::int64 length;
    WaveSourceFile::Ptr source;
    WaveCutListView view;
};

struct Fixture
{
    Fixture()
    {
        cut_list_test::registerFormats (formats);
        shown[0] = std::make_unique<Shown> (formats, folder, 1, oneMinute);
        shown[1] = std::make_unique<Shown> (formats, folder, 2, threeHours);

        // Both fill at once, each on its canvas's cache thread.
        while (! shown[0]->isLoaded() || ! shown[1]->isLoaded())
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    juce::AudioFormatManager formats;
    cut_list_test::TempFolder folder;
    std::array<std::unique_ptr<Shown>, 2> shown;
};

/** The zoom factor for a number of frames per pixel (0: full zoom-out, -1: maximum zoom). */
double zoomFor (const Shown& s, double framesPerPixel)
{
    if (framesPerPixel == 0)
        return 1;

    if (framesPerPixel < 0)
        return 1e12;

    return ((double) s.length / framesPerPixel + 2 * WaveCutListView::PlotPane::margin) / visibleWidth;
}

/** Zooms, moves to the start, middle or end, and paints the visible area once. */
double paintAfterViewChange (Shown& s, double framesPerPixel, int position, juce::Image& image)
{
    auto& canvas = s.view.getPlotPane();
    s.view.setZoom (zoomFor (s, framesPerPixel), 0);
    const auto maxX = juce::jmax (0, canvas.getWidth() - visibleWidth);
    s.view.setViewPosition (position == 0 ? 0 : (position == 1 ? maxX / 2 : maxX), 0);

    image.clear (image.getBounds());
    const auto start = std::chrono::steady_clock::now();
    {
        juce::Graphics g (image);
        g.setOrigin (-s.view.getViewPositionX(), -s.view.getViewPositionY());
        canvas.paintEntireComponent (g, false);
    }
    return secondsSince (start);
}

/** The least a waveform paint does: the lanes and one rectangle per column and lane. */
double paintBaseline (juce::Image& image)
{
    image.clear (image.getBounds());
    const auto start = std::chrono::steady_clock::now();
    {
        juce::Graphics g (image);
        juce::Image tile (juce::Image::ARGB, 16, 16, false);
        tile.clear (tile.getBounds(), juce::Colour (0xff001010));
        g.setFillType (juce::FillType (tile, {}));
        const auto lane = visibleHeight / numChannels;

        for (int k = 0; k < numChannels; ++k)
            g.fillRect (0, k * lane, visibleWidth, lane);

        g.setColour (juce::Colour (0xff20a685));
        juce::RectangleList<float> columns;
        columns.ensureStorageAllocated (visibleWidth * numChannels);

        for (int k = 0; k < numChannels; ++k)
            for (int x = 0; x < visibleWidth; ++x)
                columns.addWithoutMerging ({ (float) x, (float) (k * lane + lane / 2 - 1), 1.0f, 3.0f });

        g.fillRectList (columns);
    }
    return secondsSince (start);
}

void BM_WaveformPaint (benchmark::State& state)
{
    // Made and destroyed within the run: the views must go while the message manager exists.
    Fixture f;
    const auto framesPerPixel = (double) state.range (0);
    juce::Image image (juce::Image::ARGB, visibleWidth, visibleHeight, true);
    std::array<double, 2> total {};
    double baseline = 0, worst = 0;

    for (auto _ : state)
    {
        const auto base = paintBaseline (image);
        baseline += base;
        double iteration = 0;

        for (int position = 0; position < 3; ++position)
        {
            for (size_t s = 0; s < 2; ++s)
            {
                const auto seconds = paintAfterViewChange (*f.shown[s], framesPerPixel, position, image);
                total[s] += seconds;
                iteration += seconds;
                worst = juce::jmax (worst, seconds / base);
            }
        }

        state.SetIterationTime (iteration);
    }

    const auto paints = 3.0 * (double) state.iterations();
    state.counters["ms_1min"] = total[0] / paints * 1000.0;
    state.counters["ms_3h"] = total[1] / paints * 1000.0;
    state.counters["baseline_ms"] = baseline / (double) state.iterations() * 1000.0;
    state.counters["ratio_3h_to_1min"] = total[1] / total[0];
    state.counters["worst_vs_baseline"] = worst;
}
} // namespace

// Argument: frames per pixel; 0 full zoom-out, -1 the maximum zoom.
BENCHMARK (BM_WaveformPaint)->Arg (0)->Arg (60000)->Arg (511)->Arg (128)->Arg (32)->Arg (-1)
    ->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (1.0);
