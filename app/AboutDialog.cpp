#include "app/AboutDialog.h"
#include "app/AboutBox.h"

juce::Component::SafePointer<AboutDialog> AboutDialog::showAsync (juce::Component* parent)
{
    class AboutDialogImpl final : public AboutDialog
    {
    public:
        /** Hears every mouse release of the program and calls back for one outside the dialog. */
        class OutsideClickHook : public juce::MouseListener
        {
        public:
            explicit OutsideClickHook (AboutDialogImpl& owner) : dialog (owner)
            {
                juce::Desktop::getInstance().addGlobalMouseListener (this);
            }

            ~OutsideClickHook() override
            {
                juce::Desktop::getInstance().removeGlobalMouseListener (this);
            }

            void mouseUp (const juce::MouseEvent& event) override
            {
                const auto point = event.eventComponent != nullptr
                                 ? event.eventComponent->localPointToGlobal (event.position)
                                 : event.position;

                if (dialog.getScreenBounds().toFloat().contains (point))
                    return;

                // The callback may delete the dialog and this hook: touch nothing after it.
                if (onOutsideClick)
                    onOutsideClick (event);
            }

            std::function<void (const juce::MouseEvent&)> onOutsideClick;

        private:
            AboutDialogImpl& dialog;
            JUCE_DECLARE_NON_COPYABLE (OutsideClickHook)
        };

        AboutDialogImpl()
            : AboutDialog ("About", false),
              hook (*this)
        {
            setResizable (false, false);
            setContentOwned (new AboutBox(), true);
            hook.onOutsideClick = [this] (const juce::MouseEvent&) { close(); };

            // Only now do the style flags below reach the window: the base classes would have
            // added it with their own (a taskbar entry and a border).
            addToDesktop();
        }

        ~AboutDialogImpl() override
        {
            if (juce::ModalComponentManager::getInstance()->getModalComponent (0) == this)
                exitModalState (0);

            hook.onOutsideClick = nullptr;
        }

        void userTriedToCloseWindow() override { close(); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffffffff)); }

        bool keyPressed (const juce::KeyPress& key) override
        {
            const int code = key.getKeyCode();

            if (code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey)
            {
                close();
                return true;
            }

            return false;
        }

        // Modal, yet the rest of the program keeps its mouse: the hook closes the box on the first
        // release outside it, and that click still reaches where it was aimed.
        bool canModalEventBeSentToComponent (const juce::Component*) override { return true; }

        int getDesktopWindowStyleFlags() const override { return juce::ComponentPeer::windowHasDropShadow; }

        void close() override
        {
            exitModalState (0);
            delete this;
        }

    private:
        OutsideClickHook hook;
    };

    auto* dialog = new AboutDialogImpl();
    dialog->centreAroundComponent (parent, dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    dialog->enterModalState (true, nullptr, false);
    return dialog;
}
