// Names that are not valid UTF-8 (written by older systems in Latin-1 or a Windows code page) are
// drawn with the mark the file list uses wherever the program or the framework shows them: labels,
// text editors, combo boxes, menus, tooltips and boxes, the file chooser's name and path boxes and the
// rename bar's fields. The texts keep the names' bytes, so what the user chooses is the real file.
#include "app/AppLookAndFeel.h"
#include "app/DiskName.h"
#include "app/MarkedTypeface.h"
#include "library/BatchRenamePane.h"
#include "library/FileListTestSupport.h"
#include "support/ComponentTestSupport.h"
#include "support/RawNames.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;
using namespace raw_names;

namespace
{
const std::vector<std::string> oddNames { "Take 5 \x80 x.wav", "Voil\xe0.wav", "\xc0 la carte", "Take 20\xb0" "C" };

/** The program's look and feel, installed as the program installs it. */
struct ProgramLookAndFeel
{
    AppLookAndFeel lookAndFeel;
    const ScopedDefaultLookAndFeel installed { lookAndFeel };
};

juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

int inkOf (const juce::Image& image)
{
    int pixels = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels += image.getPixelAt (x, y) != image.getPixelAt (0, 0) ? 1 : 0;

    return pixels;
}

/** What the component draws with the text in it, and with the text the file list shows; the text put
    in is still there afterwards. */
template <typename Shows>
std::pair<juce::Image, juce::Image> drawnAndMarked (juce::Component& component, const juce::String& text, Shows show)
{
    show (text);
    auto drawn = paint (component);
    show (DiskName::shown (text));
    auto marked = paint (component);
    show (text);
    return { drawn, marked };
}
} // namespace

TEST (MarkedNames, EveryKindOfTextDrawsEachByteThatIsNotTextAsTheFileListsMark)
{
    WAVORIUM_REQUIRE_DISPLAY();
    ProgramLookAndFeel installed;
    auto& lf = installed.lookAndFeel;

    juce::Label label;
    juce::TextEditor editor;
    juce::ComboBox combo;

    struct Case
    {
        const char* what;
        juce::Component* component;
        std::function<void (const juce::String&)> show;
        std::function<juce::String()> held;
    };

    // A component that draws the text through the look and feel alone.
    struct Drawn : juce::Component
    {
        std::function<void (juce::Graphics&)> draw;
        void paint (juce::Graphics& g) override { draw (g); }
    } tooltip, menuItem, alertText;

    juce::String text;
    tooltip.draw = [&] (juce::Graphics& g) { lf.drawTooltip (g, text, tooltip.getWidth(), tooltip.getHeight()); };
    menuItem.draw = [&] (juce::Graphics& g)
    {
        lf.drawPopupMenuItem (g, menuItem.getLocalBounds(), false, true, false, false, false, text, {}, nullptr, nullptr);
    };
    alertText.draw = [&] (juce::Graphics& g)
    {
        juce::AttributedString s;
        s.append ("There's already a file called: " + text, juce::Font (15.0f), juce::Colours::white);
        juce::TextLayout layout;
        layout.createLayout (s, (float) alertText.getWidth());
        layout.draw (g, alertText.getLocalBounds().toFloat());
    };
    const auto setText = [&] (const juce::String& t) { text = t; };

    const Case cases[] {
        { "label", &label, [&] (auto& t) { label.setText (t, juce::dontSendNotification); }, [&] { return label.getText(); } },
        { "text editor", &editor, [&] (auto& t) { editor.setText (t, false); }, [&] { return editor.getText(); } },
        { "combo box", &combo, [&] (auto& t) { combo.setText (t, juce::dontSendNotification); }, [&] { return combo.getText(); } },
        { "tooltip", &tooltip, setText, [&] { return text; } },
        { "menu item", &menuItem, setText, [&] { return text; } },
        { "box text", &alertText, setText, [&] { return text; } },
    };

    for (const auto& c : cases)
    {
        c.component->setSize (420, 28);
        c.component->setColour (juce::Label::textColourId, juce::Colours::white);

        for (const auto& bytes : oddNames)
        {
            SCOPED_TRACE (std::string (c.what) + ": " + bytes);
            const auto name = DiskName::fromBytes (bytes.c_str());
            EXPECT_EQ (MarkedTypeface::marked (name), DiskName::shown (name)) << "the file list's marks";

            const auto [drawn, marked] = drawnAndMarked (*c.component, name, c.show);
            EXPECT_TRUE (samePixels (drawn, marked)) << "drawn with a mark for each byte that is not text";
            EXPECT_GT (inkOf (drawn), 40);
            EXPECT_EQ (c.held().toStdString(), bytes) << "the text keeps the name's bytes";

            // Without the mark the text would look like another (the character dropped).
            const auto [dropped, unused] = drawnAndMarked (*c.component, DiskName::shown (name).removeCharacters (juce::String::charToString (0xfffd)), c.show);
            EXPECT_FALSE (samePixels (drawn, dropped));
        }
    }

    // Valid text, including the mark itself and characters of every length, is drawn as it is.
    for (const auto* valid : { "caf\xc3\xa9.wav", "\xe2\x82\xac" "5 \xf0\x9f\x8e\xb5", "\xef\xbf\xbd" })
    {
        const auto name = juce::String::fromUTF8 (valid);
        EXPECT_EQ (MarkedTypeface::marked (name), name);
        EXPECT_TRUE (MarkedTypeface::marked (name).getCharPointer().getAddress() == name.getCharPointer().getAddress()) << "no copy";
    }
}

// The framework's "Save as" chooser on a folder holding such names: selecting one puts its text in the
// name box, drawn with the marks; the path box shows such a folder the same way; choosing the file,
// after the overwrite question, answers with the file's own bytes (which the program
// then refuses), not a file named with the marks.
TEST (MarkedNames, TheChoosersNameAndPathBoxesShowTheMarksAndTheAnswerIsTheRealFile)
{
    WAVORIUM_REQUIRE_DISPLAY();
    ProgramLookAndFeel installed;
    RawTempFolder temp;
    const auto top = temp.path();

    for (const auto& name : oddNames)
        ASSERT_TRUE (name.find (".wav") != std::string::npos ? writeFile (top + "/" + name, "RIFF") : makeFolder (top + "/" + name)) << name;

    ASSERT_TRUE (writeFile (top + "/ok.wav", "RIFF"));
    const auto folder = temp.getFolder();
    const auto latin = juce::File::createFileWithoutCheckingPath (folder.getFullPathName() + "/" + DiskName::fromBytes ("Voil\xe0.wav"));

    juce::File result;
    bool finished = false;
    auto chooser = std::make_unique<juce::FileChooser> ("Save as", folder.getChildFile ("ok.wav"), "*.wav", false);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [&] (const juce::FileChooser& c) { result = c.getResult(); finished = true; });

    juce::FileChooserDialogBox* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (box = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }, 5000));
    auto* browser = findComponent<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    auto* nameBox = findComponent<juce::TextEditor> (*browser);
    auto* pathBox = findComponent<juce::ComboBox> (*browser);
    ASSERT_TRUE (nameBox != nullptr && pathBox != nullptr);
    auto& listed = browser->getDisplayComponent()->directoryContentsList;
    ASSERT_TRUE (pumpUntil ([&] { return ! listed.isStillLoading() && listed.getNumFiles() == 5; }, 10000)) << listed.getNumFiles();

    const auto showIn = [] (auto& component) { return [&component] (const juce::String& t) { component.setText (t, juce::dontSendNotification); }; };

    // The path box on a folder whose name is not text.
    browser->setRoot (folder.getChildFile (DiskName::fromBytes ("\xc0 la carte")));
    pumpFor (50);
    EXPECT_EQ (pathBox->getText().toStdString(), top + "/\xc0 la carte");
    const auto [pathDrawn, pathMarked] = drawnAndMarked (*pathBox, pathBox->getText(), showIn (*pathBox));
    EXPECT_TRUE (samePixels (pathDrawn, pathMarked));

    browser->setRoot (folder);
    ASSERT_TRUE (pumpUntil ([&] { return ! listed.isStillLoading() && listed.getNumFiles() == 5; }, 10000));

    // Selecting the file: its name in the name box, drawn with the mark.
    browser->getDisplayComponent()->setSelectedFile (latin);
    ASSERT_TRUE (pumpUntil ([&] { return nameBox->getText().toStdString() == "Voil\xe0.wav"; }, 5000)) << nameBox->getText();
    const auto [nameDrawn, nameMarked] = drawnAndMarked (*nameBox, nameBox->getText(), [&] (const juce::String& t) { nameBox->setText (t, false); });
    EXPECT_TRUE (samePixels (nameDrawn, nameMarked));
    EXPECT_EQ (raw_names::bytesOf (browser->getSelectedFile (0)), top + "/Voil\xe0.wav");

    // "Save": the overwrite question, and the answer is the file itself.
    auto* save = findComponent<juce::TextButton> (*box, [] (auto& b) { return b.getButtonText() == "Save"; });
    ASSERT_NE (save, nullptr);
    save->triggerClick();
    juce::AlertWindow* question = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (question = findOnDesktop<juce::AlertWindow>()) != nullptr; }, 5000));
    EXPECT_EQ (question->getName(), "File already exists");
    auto* overwrite = findComponent<juce::TextButton> (*question, [] (auto& b) { return b.getButtonText() == "Overwrite"; });
    ASSERT_NE (overwrite, nullptr);
    overwrite->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return finished; }, 5000));

    EXPECT_EQ (raw_names::bytesOf (result), top + "/Voil\xe0.wav");
    EXPECT_TRUE (DiskName::isUnreadable (result)) << "the program refuses it as it is";
    EXPECT_EQ (namesIn (top).size(), 5u) << "nothing was made under another name";
}

// The rename bar on such a row: its fields show the name with the mark, and keep its bytes.
TEST (MarkedNames, TheRenameBarsFieldsShowTheMarks)
{
    WAVORIUM_REQUIRE_DISPLAY();
    ProgramLookAndFeel installed;
    filelist_test::ModelFixture fx;
    const ScopedRawCleanup cleanup (fx.files.getFolder());
    ASSERT_TRUE (writeFile (bytesOf (fx.files.getFolder()) + "/Voil\xe0.wav", "RIFF"));
    fx.listAndWait (fx.files.getFolder());
    ASSERT_EQ (fx.model->getNumItems(), 1);

    BatchRenamePane bar (fx.context.get(), fx.model.get());
    bar.setBounds (0, 0, 600, 88);
    bar.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    bar.setVisible (true);
    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 1 });
    bar.setSelectedRows (rows);

    for (auto* field : { &bar.getTargetField(), &bar.getChangeToField() })
    {
        EXPECT_EQ (field->getText().toStdString(), "Voil\xe0");
        const auto [drawn, marked] = drawnAndMarked (*field, field->getText(), [field] (const juce::String& t) { field->setText (t, juce::dontSendNotification); });
        EXPECT_TRUE (samePixels (drawn, marked));
        EXPECT_GT (inkOf (drawn), 20);
    }

    // Being edited, the field's editor shows it the same way.
    auto& target = bar.getTargetField();
    target.showEditor();
    auto* editor = target.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText().toStdString(), "Voil\xe0");
    const auto [drawn, marked] = drawnAndMarked (*editor, editor->getText(), [editor] (const juce::String& t)
    {
        editor->setText ({}, false);   // the same caret and no selection each time
        editor->setText (t, false);
    });
    EXPECT_TRUE (samePixels (drawn, marked));
    target.hideEditor (true);
}
