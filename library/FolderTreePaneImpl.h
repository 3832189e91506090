#pragma once

#include "app/LogoHeaderPane.h"
#include "app/MenuHeaderPane.h"
#include "library/FolderTreePane.h"

class AppContext;
class LibraryRepository;

/** The folder tree pane: the logo and menu headers above the library's folder tree. */
class FolderTreePaneImpl : public FolderTreePane
{
public:
    /** showMenuButton is passed on to the menu header. */
    FolderTreePaneImpl (AppContext* context, LibraryRepository* libraryRepository, bool showMenuButton);
    ~FolderTreePaneImpl() override;

    int getLogoWidth() const override;
    void openSelected() override;
    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    AppContext* const context;
    LibraryRepository* const libraryRepository;
    LogoHeaderPane logoHeader;
    MenuHeaderPane menuHeader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTreePaneImpl)
};
