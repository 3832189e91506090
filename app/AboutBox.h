#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The face of the About box: the logo, the application's name, its version line and two credit
    lines on white. It takes no clicks, so they reach the window that holds it. */
class AboutBox : public juce::Component
{
public:
    /** Draws one drawable scaled to fill the component, proportions kept, centred. */
    class DrawableComponent : public juce::Component
    {
    public:
        DrawableComponent();
        ~DrawableComponent() override;

        void setDrawable (std::unique_ptr<juce::Drawable> newDrawable);
        const juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

        void paint (juce::Graphics&) override;

    private:
        std::unique_ptr<juce::Drawable> drawable;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableComponent)
    };

    AboutBox();
    ~AboutBox() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** "Version {ver} build {build}": the build is the fourth part of the version, the rest the version. */
    static juce::String makeVersionLine (const juce::String& applicationVersion);

    const DrawableComponent& getLogo() const noexcept { return logo; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }
    const juce::Label& getNoticeLabel() const noexcept { return noticeLabel; }
    const juce::Label& getCreditLabel() const noexcept { return creditLabel; }

private:
    DrawableComponent logo;
    juce::Label nameLabel, versionLabel, noticeLabel, creditLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
