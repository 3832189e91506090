#include "app/AboutDialog.h"

juce::Component::SafePointer<AboutDialog> AboutDialog::showAsync (juce::Component* parent)
{
    class AboutDialogImpl final : public AboutDialog
    {
    public:
        AboutDialogImpl() : AboutDialog ("About", true)
        {
            setResizable (false, false);
            setSize (600, 400);
        }

        ~AboutDialogImpl() override
        {
            if (isCurrentlyModal (true))
                exitModalState (0);
        }

        void userTriedToCloseWindow() override { close(); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey)
            {
                close();
                return true;
            }

            return false;
        }

        bool canModalEventBeSentToComponent (const juce::Component*) override { return true; }

        int getDesktopWindowStyleFlags() const override { return juce::ComponentPeer::windowHasDropShadow; }

        void close() override
        {
            exitModalState (0);
            delete this;
        }
    };

    auto* dialog = new AboutDialogImpl();
    dialog->centreAroundComponent (parent, dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    dialog->enterModalState (true, nullptr, false);
    return dialog;
}
