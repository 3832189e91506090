/*
 * Tests the content pane of WaveformChannelHeaderPane. setChannelCount reuses existing label
 * objects, appends labels numbered from 1 and removes surplus ones. followPlotPane gives the
 * content the canvas's vertical placement and the header's width, then stacks the labels in equal
 * lanes. The label colour and font are derived from the look-and-feel.
 */
#include "editor/WaveformChannelHeaderPane.h"

#include <gtest/gtest.h>

namespace
{
// Collects each label's text in index order, so a whole set can be compared as one joined string
// such as "1,2,3".
juce::StringArray labelTexts (WaveformChannelHeaderPane::ContentPane& content)
{
    juce::StringArray texts;
    for (int i = 0; i < content.getNumLabels(); ++i)
        texts.add (content.getLabel (i)->getText());
    return texts;
}

TEST (WaveformChannelHeaderPane, ChannelCountKeepsAppendsAndDropsLabels)
{
    WaveformChannelHeaderPane header;
    auto& content = header.getContentPane();

    content.setChannelCount (2);
    auto* first = content.getLabel (0);
    EXPECT_EQ (labelTexts (content).joinIntoString (","), "1,2");

    content.setChannelCount (6);
    EXPECT_EQ (labelTexts (content).joinIntoString (","), "1,2,3,4,5,6");
    // Growing from 2 to 6 keeps label 0 as the same object, so existing labels are kept rather
    // than rebuilt.
    EXPECT_EQ (content.getLabel (0), first);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (content.getLabel (i)->isVisible());
        EXPECT_EQ (content.getLabel (i)->getParentComponent(), &content);
        EXPECT_EQ (content.getLabel (i)->getJustificationType(), juce::Justification (juce::Justification::centredRight));
    }

    content.setChannelCount (1);
    EXPECT_EQ (labelTexts (content).joinIntoString (","), "1");
    EXPECT_EQ (content.getLabel (0), first);

    // Zero channels removes every label and also leaves the content with no children.
    content.setChannelCount (0);
    EXPECT_EQ (content.getNumLabels(), 0);
    EXPECT_EQ (content.getNumChildComponents(), 0);
}

TEST (WaveformChannelHeaderPane, LabelsStandBesideTheirLanesAsTheContentFollowsTheCanvas)
{
    WaveformChannelHeaderPane header;
    header.setSize (32, 80);
    auto& content = header.getContentPane();
    content.setChannelCount (3);

    // The canvas scrolled down by 20 px and is 100 px tall: 3 lanes of 33 px.
    juce::Component canvas;
    canvas.setBounds (0, -20, 500, 100);
    header.followPlotPane (canvas);
    // The content takes the canvas's y of -20 and height of 100, but the header's width of 32
    // rather than the canvas's 500.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, -20, 32, 100));

    // Integer division gives lanes of 100 / 3 = 33 px, and each label is 4 px narrower than the
    // content: 32 gives 28, and after the resize 40 gives 36.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (content.getLabel (i)->getBounds(), juce::Rectangle<int> (0, i * 33, 28, 33));

    // The header's width follows its frame.
    header.setSize (40, 80);
    EXPECT_EQ (content.getWidth(), 40);
    EXPECT_EQ (content.getLabel (2)->getBounds(), juce::Rectangle<int> (0, 66, 36, 33));
}

TEST (WaveformChannelHeaderPane, LabelColourIsHalfwayFromBackgroundToText)
{
    WaveformChannelHeaderPane header;
    auto& content = header.getContentPane();
    content.setChannelCount (2);

    auto& lf = content.getLookAndFeel();
    // The expected colour is the midpoint between the window background and the label text colour
    // of the content's look-and-feel.
    const auto expected = lf.findColour (juce::ResizableWindow::backgroundColourId)
                              .interpolatedWith (lf.findColour (juce::Label::textColourId), 0.5f);
    EXPECT_EQ (content.getLabel (1)->findColour (juce::Label::textColourId), expected);
    // The font is three quarters of the default font height.
    EXPECT_FLOAT_EQ (content.getLabel (1)->getFont().getHeight(), juce::Font().getHeight() * 0.75f);
}
} // namespace
