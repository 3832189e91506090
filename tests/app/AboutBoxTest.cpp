/*
 * Tests AboutBox: how the version line splits off the build, the box's default layout, fonts and
 * colours, its white face that ignores clicks, and how its drawable component scales a picture.
 */
#include "app/AboutBox.h"

#include <gtest/gtest.h>

TEST (AboutBox, VersionLineSplitsOffTheFourthPartAsTheBuild)
{
    struct Case { const char* version; const char* line; };

    for (auto c : { Case { "1.0.0.11", "Version 1.0.0 build 11" },
                    Case { "2.1.0", "Version 2.1.0 build " },
                    Case { "1.2.3.4.5", "Version 1.2.3.5 build 4" },
                    Case { "7", "Version 7 build " } })
        EXPECT_EQ (AboutBox::makeVersionLine (c.version), c.line) << c.version;
}

TEST (AboutBox, FaceIsWhiteTakesNoClicksAndPlacesItsChildren)
{
    AboutBox box;
    EXPECT_EQ (box.getWidth(), 600);
    EXPECT_EQ (box.getHeight(), 400);
    EXPECT_EQ (box.getNameLabel().getText(), "OMBRIX Wavorium");
    EXPECT_EQ (box.getVersionLabel().getText(), "Version 1.0.0 build 11");
    EXPECT_FALSE (box.getNoticeLabel().getText().isEmpty());
    EXPECT_TRUE (box.getNoticeLabel().getText().contains ("VORN"));
    EXPECT_FALSE (box.getCreditLabel().isVisible()) << "the credit is shown on Windows only";
    EXPECT_TRUE (box.getNoticeLabel().isVisible());

    // Both flags start true, so the checks show that the call wrote false into each.
    bool clicksSelf = true, clicksChildren = true;
    box.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_FALSE (clicksChildren);

    EXPECT_EQ (box.getLogo().getBounds(), juce::Rectangle<int> (236, 56, 128, 128));
    EXPECT_EQ (box.getNameLabel().getBounds(), juce::Rectangle<int> (108, 200, 384, 40));
    EXPECT_EQ (box.getVersionLabel().getBounds(), juce::Rectangle<int> (108, 248, 384, 32));
    EXPECT_EQ (box.getNoticeLabel().getBounds(), juce::Rectangle<int> (108, 288, 384, 24));
    EXPECT_EQ (box.getCreditLabel().getBounds(), juce::Rectangle<int> (108, 312, 384, 24));

    struct Case { const juce::Label* label; float size; };
    for (auto c : { Case { &box.getNameLabel(), 28.0f }, Case { &box.getVersionLabel(), 20.0f },
                    Case { &box.getNoticeLabel(), 15.0f }, Case { &box.getCreditLabel(), 15.0f } })
    {
        EXPECT_FLOAT_EQ (c.label->getFont().getHeight(), c.size);
        EXPECT_EQ (c.label->findColour (juce::Label::textColourId), juce::Colour (0xff000000));
        EXPECT_EQ (c.label->getJustificationType(), juce::Justification::centred);
        EXPECT_FALSE (c.label->isEditable());
    }

    // At width 301 the centre is 150, and a logo 128 wide starts at 150 − 64 = 86; at 600 this
    // gives 236, as checked above.
    box.setSize (301, 400);
    EXPECT_EQ (box.getLogo().getX(), 150 - 64);

    // The image starts transparent, so white corners show that the face fills the whole box.
    juce::Image image (juce::Image::ARGB, 600, 400, true);
    box.setSize (600, 400);
    juce::Graphics g (image);
    box.paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xffffffff));
    EXPECT_EQ (image.getPixelAt (595, 395), juce::Colour (0xffffffff));
}

TEST (AboutBox, DrawableComponentFillsItsBoundsKeepingProportions)
{
    AboutBox::DrawableComponent component;
    component.setSize (200, 100);

    juce::Image empty (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (empty);
        component.paintEntireComponent (g, false);
    }
    EXPECT_EQ (empty.getPixelAt (100, 50).getAlpha(), 0) << "nothing without a drawable";

    // 20 x 10, its left half black: placed into 100 x 100 it becomes 200 x 100, centred, cropped
    auto picture = std::make_unique<juce::DrawableComposite>();
    // The transparent 20-wide rectangle sets the picture's 20 × 10 extent, and the black 10-wide
    // one covers its left half.
    for (auto [width, colour] : { std::pair { 20.0f, juce::Colours::transparentBlack }, std::pair { 10.0f, juce::Colours::black } })
    {
        auto part = std::make_unique<juce::DrawablePath>();
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, width, 10.0f);
        part->setPath (p);
        part->setFill (colour);
        picture->addAndMakeVisible (part.release());
    }
    // Scaled to fill the height, the picture spans x from −50 to 150, so black covers x below 50:
    // pixels at x 2 and 47 are black, and pixels at x 53 and 97 are clear.
    component.setSize (100, 100);
    component.setDrawable (std::move (picture));

    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (47, 97), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (53, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (97, 2).getAlpha(), 0);
}
