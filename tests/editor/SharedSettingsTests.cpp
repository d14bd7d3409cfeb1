/*
 * Tests that two editor windows in one host share one preferences store. A choice made in either
 * window's settings panel reaches the other window and its processor. A drag-resize writes the
 * settings file only after it ends, and only the last window to close saves. The fixture builds a
 * scoped data home and fresh settings, then both processors, then both editors, so every test
 * starts with two open windows. Each test delivers pending messages before it inspects anything.
 */
#include "Controls.h"
#include "EditorFixture.h"
#include "MessageLoop.h"

namespace
{
using Editor = VantrelDelayAudioProcessorEditor;
using Prefs = CV::PreferencesManager;

/** Two instances of the plug-in in one host, each with its window open. */
class TwoWindows : public PictureTest
{
protected:
    // Members are built in declaration order, so the data home and settings exist before any
    // processor or editor reads them. They are destroyed in reverse order, so the editors go
    // first.
    ScopedDataHome dataHome;
    FreshSettings settings;
    VantrelDelayAudioProcessor firstProcessor, secondProcessor;
    std::unique_ptr<Editor> first = std::make_unique<Editor> (firstProcessor);
    std::unique_ptr<Editor> second = std::make_unique<Editor> (secondProcessor);
};
}

TEST_F (TwoWindows, ShareOneStoreAndFollowEachOthersChoices)
{
    deliverPendingMessages(); // the stored choices are applied asynchronously
    const auto store = Prefs::getShared();
    EXPECT_EQ (store.use_count(), 3) << "the two windows and this look-up hold the settings file's one store";

    // Combo ids are one above the theme index, so id 4 in the first window selects index 3 in the
    // second processor.
    controlIn<juce::ComboBox> (settingsPanelOf (*first), "ThemeBox").setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (controlIn<juce::ComboBox> (settingsPanelOf (*second), "ThemeBox").getSelectedId(), 4);
    EXPECT_EQ (secondProcessor.themeManager.getCurrentThemeIndex(), 3);

    // Id 1 of the frame-rate box means 30 frames per second. The first editor's panel reports the
    // new rate at once, but the timer changes only on the next timerCallback.
    controlIn<juce::ComboBox> (settingsPanelOf (*second), "FpsBox").setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (settingsPanelOf (*first).getRefreshRate(), 30);
    first->timerCallback();
    // Integer division gives an interval of 33 ms.
    EXPECT_EQ (first->getTimerInterval(), 1000 / 30);

    // Lower-case text typed in one window lands in the last theme of the other processor and is
    // shown upper-case in the other window.
    controlIn<CV::CustomThemeMenu> (settingsPanelOf (*first), "CustomThemeMenu").textColourEditor.hexLabel.setText ("#12ab9f", juce::sendNotificationSync);
    EXPECT_EQ (secondProcessor.themeManager.getThemes().back().text, juce::Colour (0xff12ab9f));
    EXPECT_EQ (controlIn<CV::CustomThemeMenu> (settingsPanelOf (*second), "CustomThemeMenu").textColourEditor.hexLabel.getText(), "#12AB9F");

    // An edit of another colour in the second window keeps the first window's colour.
    controlIn<CV::CustomThemeMenu> (settingsPanelOf (*second), "CustomThemeMenu").accentColourEditor.hexLabel.setText ("#00ff80", juce::sendNotificationSync);
    EXPECT_EQ (firstProcessor.themeManager.getThemes().back().accent, juce::Colour (0xff00ff80));
    // The store keeps the text colour as ARGB hex without '#'. The accent edit from the second
    // window left the first window's text colour in place.
    EXPECT_EQ (store->getValue (Prefs::customTextKey), "ff12ab9f");
}

TEST_F (TwoWindows, ADragResizeWritesTheFileOnceItEndsAndNoKeyIsLost)
{
    deliverPendingMessages();
    controlIn<juce::ComboBox> (settingsPanelOf (*first), "ThemeBox").setSelectedId (6, juce::sendNotificationSync);

    // These are 120 resize steps, each with a height derived from the aspect ratio, as a drag
    // would produce.
    for (int width = 881; width <= 1000; ++width)
        second->setSize (width, (int) (width / Editor::aspectRatio));

    EXPECT_FALSE (settings.settingsFile().exists()) << "not one write per pixel";
    // The deferred write is awaited for up to ten save intervals.
    EXPECT_TRUE (deliverMessagesUntil ([this]
        { return settings.settingsFile().existsAsFile(); },
        10.0 * Prefs::saveIntervalMs));

    const Prefs onDisk (settings.settingsFile());
    // The file holds both the last width of the drag in the second window and the theme chosen
    // earlier in the first, so neither window's key overwrote the other's.
    EXPECT_EQ (onDisk.getWidth(), 1000);
    EXPECT_EQ (onDisk.getThemeId(), 6);
}

TEST_F (TwoWindows, TheLastWindowToCloseSavesAndTheNextWindowReadsTheFileAfresh)
{
    deliverPendingMessages();
    second->setSize (1200, 800);
    first.reset();
    // Closing one window writes nothing while the other still holds the store.
    EXPECT_FALSE (settings.settingsFile().exists()) << "the other window still uses the store";
    second.reset();
    // Closing the last window releases the store, which then writes the file.
    EXPECT_EQ (Prefs (settings.settingsFile()).getWidth(), 1200);

    // Another program changes the file while no window is open.
    {
        // The braces end this object's life before the new editor opens, so the new window reads
        // the file as this object leaves it.
        Prefs other (settings.settingsFile());
        other.setValue (Prefs::widthKey, 700);
    }

    first = std::make_unique<Editor> (firstProcessor);
    // The new window reads the file afresh instead of reusing an earlier store, so it shows 700.
    EXPECT_EQ (first->getWidth(), 700);
}
