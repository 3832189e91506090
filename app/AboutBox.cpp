/*
 * Builds the About box's face: a logo drawn from embedded SVG data and four centred black labels
 * on white, all placed around the horizontal centre. The constructor styles every label from one
 * table. It then puts the product name and a version line in place of the name and version texts,
 * and shows the credit line only on Windows. DrawableComponent owns the logo's drawable and
 * repaints whenever it is replaced.
 */
#include "app/AboutBox.h"
#include "app/WVRApplication.h"

#include <BinaryData.h>

AboutBox::DrawableComponent::DrawableComponent() = default;
AboutBox::DrawableComponent::~DrawableComponent() = default;

void AboutBox::DrawableComponent::setDrawable (std::unique_ptr<juce::Drawable> newDrawable)
{
    // Takes ownership of the new drawable and destroys the old one; a null drawable makes paint
    // draw nothing.
    drawable = std::move (newDrawable);
    repaint();
}

void AboutBox::DrawableComponent::paint (juce::Graphics& g)
{
    if (drawable != nullptr)
        drawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination, 1.0f);
}

//==============================================================================
AboutBox::AboutBox()
{
    addAndMakeVisible (logo);

    // The name and version texts are replaced later in this constructor, so only the notice and
    // credit keep the table's wording.
    const struct
    {
        juce::Label& label;
        const char* text;
        float size;
    } labels[] = {
        { nameLabel, "OMBRIX Wavorium", 28.0f },
        { versionLabel, "Version 0.0.0 build 0", 20.0f },
        { noticeLabel, "Copyright VORN. All rights reserved.", 15.0f },
        { creditLabel, "ASIO technology used under licence.", 15.0f },
    };

    for (auto& l : labels)
    {
        l.label.setText (juce::translate (l.text), juce::dontSendNotification);
        addAndMakeVisible (l.label);
        l.label.setFont (juce::Font (l.size, juce::Font::plain).withTypefaceStyle ("Regular"));
        l.label.setJustificationType (juce::Justification::centred);
        l.label.setEditable (false, false, false);
        l.label.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        l.label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
        l.label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }

    setSize (600, 400);
    setInterceptsMouseClicks (false, false);

    // createFromImageData gives null for data it cannot read, and the logo then stays blank.
    logo.setDrawable (juce::Drawable::createFromImageData (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize));

    nameLabel.setText (WVRApplication::productName, juce::dontSendNotification);
    versionLabel.setText (makeVersionLine (WVRApplication::productVersion), juce::dontSendNotification);
    // Every Windows version value carries the Windows bit, so this mask test matches them all.
    creditLabel.setVisible ((juce::SystemStats::getOperatingSystemType() & juce::SystemStats::Windows) != 0);
}

AboutBox::~AboutBox() = default;

juce::String AboutBox::makeVersionLine (const juce::String& applicationVersion)
{
    auto tokens = juce::StringArray::fromTokens (applicationVersion, ".", {});
    juce::String build;

    if (tokens.size() > 3)
    {
        build = tokens[3];
        tokens.remove (3);
    }

    auto replaceFirst = [] (const juce::String& text, const juce::String& placeholder, const juce::String& value)
    {
        const int at = text.indexOf (placeholder);
        return at < 0 ? text : text.replaceSection (at, placeholder.length(), value);
    };

    return replaceFirst (replaceFirst ("Version {ver} build {build}", "{ver}", tokens.joinIntoString (".")),
                         "{build}", build);
}

void AboutBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
}

void AboutBox::resized()
{
    // Logo and labels are centred on half the width. On the 600-pixel box half is 300, so the
    // labels span 108 to 492 and the logo 236 to 364, stacked from 56 down to 336.
    const int half = getWidth() / 2;
    logo.setBounds (half - 64, 56, 128, 128);
    nameLabel.setBounds (half - 192, 200, 384, 40);
    versionLabel.setBounds (half - 192, 248, 384, 32);
    noticeLabel.setBounds (half - 192, 288, 384, 24);
    creditLabel.setBounds (half - 192, 312, 384, 24);
}
