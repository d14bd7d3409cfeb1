/*
 * Tests side A's preset browser over a preset folder that each test writes for itself. The fixture
 * writes presets as XML files and builds a selector over a library made from a fresh processor.
 * Tests drive it by posting a new selected id to the box and delivering pending messages. They
 * read the outcome from three places: the processor's parameter values, side A's record of the
 * loaded preset, and the name the selector shows. In these tests "-init-" is number 1 and the
 * presets are numbered after it in the order the box lists them. A test either waits up to 2000 ms
 * for a timer tick or calls timerCallback itself to check at once.
 */
#include "MessageLoop.h"
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "ProcessorPresets.h"
#include "ScopedDataHome.h"
#include "gui/Icons.h"
#include "gui/PresetSelector.h"

#include <map>

namespace
{
using Attributes = std::map<juce::String, juce::String>;

/** What the box offers: the top-level items in order, a category as "Name/" followed by its
    presets as "ID:Name". */
juce::StringArray listOf (juce::ComboBox& box)
{
    // Categories and their presets are flattened into one list, so a whole menu can be compared in
    // one EXPECT_EQ; for example "Bass/" is followed by "2:Deep" and "3:Round".
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator top (*box.getRootMenu()); top.next();)
    {
        const auto& item = top.getItem();

        // An item without a sub-menu is a top-level entry such as "-init-", so it is written with
        // its own id.
        if (item.subMenu == nullptr)
        {
            items.add (juce::String (item.itemID) + ":" + item.text);
            continue;
        }

        // The trailing slash marks a category, which tells it apart from a preset of the same
        // text.
        items.add (item.text + "/");

        for (juce::PopupMenu::MenuItemIterator inner (*item.subMenu); inner.next();)
            items.add (juce::String (inner.getItem().itemID) + ":" + inner.getItem().text);
    }

    return items;
}

/** Side A's browser of a fresh processor over a preset folder of the test's own. */
class Browser : public PictureTest
{
protected:
    /** Writes a preset whose feedback tells it apart. */
    juce::File writePreset (const juce::String& category, const juce::String& name, Attributes attributes)
    {
        // Each given attribute becomes an attribute of the root element; with no attributes, as in
        // the long-name test, the file is just the empty element.
        juce::XmlElement preset ("xmlToSave");

        for (const auto& [attribute, value] : attributes)
            preset.setAttribute (attribute, value);

        // The category folder is made first so the write has a directory to go into; a failed
        // write shows up in the EXPECT below.
        const auto file = root.getChildFile (category).getChildFile (name + ".cvpreset");
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (preset.writeTo (file));
        return file;
    }

    /** Three presets in two categories: numbers 2 and 3 in "Bass", 4 in "Keys". */
    void writeBank()
    {
        // Each feedback is a tenth of the preset's number (2, 3 and 4), so a test can tell from
        // the parameter alone which preset loaded; the arrow test checks 0.1 * number.
        writePreset ("Bass", "Deep", { { "preset_feedback", "0.2" } });
        writePreset ("Bass", "Round", { { "preset_feedback", "0.3" } });
        writePreset ("Keys", "Bright", { { "preset_feedback", "0.4" } });
    }

    CV::PresetSelector& open()
    {
        // Each call replaces the selector; tests write their presets before calling it, so the
        // library sees them when it is built.
        selector = std::make_unique<CV::PresetSelector> (ProcessorPresets::createLibrary (processor, true));
        // 480 by 26 is the size the layout test's expected bounds are worked out for, with the
        // save button at x 400 to 480.
        selector->setBounds (0, 0, 480, 26);
        selector->setVisible (true);
        return *selector;
    }

    // The selector leaves the number, path and name of what it loaded in side A's record, so the
    // tests read their results from it.
    CV::LoadedPreset loaded() const { return processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a); }
    // Reads the raw atomic value, which is the plain parameter value (for example time mode 2.0),
    // not a normalised one.
    float value (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    void choose (int id)
    {
        // The async change is only posted here; deliverPendingMessages runs it, so the selector
        // has reacted by the time choose returns.
        selector->presetBox.setSelectedId (id, juce::sendNotificationAsync);
        deliverPendingMessages();
    }

    // Members are built in declaration order, so dataHome exists before root is computed and
    // before the processor is made, and it is destroyed after both.
    ScopedDataHome dataHome;
    const juce::File root = CV::PresetLibrary::getPresetsRoot (ProcessorPresets::productName);
    VantrelDelayAudioProcessor processor;
    // Declared after the processor, so it is destroyed first and never outlives the processor its
    // library was made from.
    std::unique_ptr<CV::PresetSelector> selector;
};
}

TEST_F (Browser, TheBoxListsInitAndOneSubMenuPerCategoryNumberedLikeTheLibrary)
{
    writeBank();
    root.getChildFile ("Empty").createDirectory();
    auto& browser = open();

    // Numbering runs on across categories, so Keys' only preset is 4; "Empty" and "User" are
    // listed even though they hold no presets.
    const juce::StringArray expected { "1:-init-", "Bass/", "2:Deep", "3:Round", "Empty/", "Keys/", "4:Bright", "User/" };
    EXPECT_EQ (listOf (browser.presetBox), expected);
    EXPECT_EQ (browser.presetBox.getComponentID(), "Presets");
    EXPECT_EQ (browser.saveButton.getComponentID(), "Save");
    EXPECT_EQ (browser.getShownName(), "-init-");
    // After each choice the selection is cleared back to 0, so the box text comes from the
    // selector's shown name rather than from an item.
    EXPECT_EQ (browser.presetBox.getSelectedId(), 0) << "nothing stays selected, so the box shows the name";

    // Id 3 is Bass/Round, so feedback becomes 0.3 and the recorded path points at that file.
    choose (3);
    EXPECT_FLOAT_EQ (value (ParamIDs::feedback), 0.3f);
    EXPECT_EQ (loaded().number, 3);
    EXPECT_EQ (loaded().path, root.getChildFile ("Bass/Round.cvpreset").getFullPathName());
    EXPECT_EQ (browser.getShownName(), "Round");
    EXPECT_EQ (browser.presetBox.getSelectedId(), 0);

    // Choosing the same preset again reloads it.
    processor.setParamValue (ParamIDs::feedback, 0.9f);
    choose (3);
    EXPECT_FLOAT_EQ (value (ParamIDs::feedback), 0.3f);

    // In this test "-init-" sets feedback to 0.5 and leaves the recorded path empty.
    choose (1);
    EXPECT_FLOAT_EQ (value (ParamIDs::feedback), 0.5f);
    EXPECT_EQ (browser.getShownName(), "-init-");
    EXPECT_EQ (loaded().path, "");
}

TEST_F (Browser, ArrowsStepThroughTheListAndWrapAroundPastBothEnds)
{
    writeBank();
    auto& browser = open();

    struct Row
    {
        int from;
        bool next;
        int to;
        const char* name;
    };

    // Four items: "-init-" and presets 2 to 4. A number beyond the list (a stale one) goes to the first preset.
    const Row rows[] = {
        { 1, false, 4, "Bright" },
        { 2, false, 4, "Bright" },
        { 3, false, 2, "Deep" },
        { 4, false, 3, "Round" },
        { 9, false, 2, "Deep" },
        { 1, true, 2, "Deep" },
        { 2, true, 3, "Round" },
        { 3, true, 4, "Bright" },
        { 4, true, 2, "Deep" },
        { 9, true, 2, "Deep" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.from) + (row.next ? " next" : " previous"));
        // Only the record's number is set, so the arrows step from that record, not from anything
        // the box shows.
        processor.splitTestRecords.setLoadedPreset (SplitTestRecords::Side::a, { "Somewhere", {}, row.from });

        (row.next ? browser.nextPresetButton : browser.prevPresetButton).triggerClick();
        // The arrow's load is posted as a message, like choose, so it has to be delivered before
        // the checks.
        deliverPendingMessages();

        EXPECT_EQ (loaded().number, row.to);
        EXPECT_EQ (browser.getShownName(), row.name);
        // From 1, "previous" goes to 4 and "next" goes to 2, so stepping never lands on "-init-";
        // the feedback of 0.1 * number proves the file itself loaded.
        EXPECT_FLOAT_EQ (value (ParamIDs::feedback), 0.1f * (float) row.to);
    }
}

TEST_F (Browser, TheModifiedMarkFollowsTheParametersWithinATimerTick)
{
    writeBank();
    auto& browser = open();
    choose (2);

    // Pinning the interval keeps the 2000 ms waits below to many ticks, so a pass does not depend
    // on timing luck.
    EXPECT_EQ (CV::PresetSelector::timerIntervalMs, 100);
    // Delivers messages until the shown name matches and returns false if 2000 ms pass first.
    const auto shows = [&browser] (const juce::String& text)
    { return deliverMessagesUntil ([&browser, &text]
          { return browser.getShownName() == text; },
          2000); };

    // 0.25 differs from Deep's stored 0.2, so the next tick marks the name with "*", both on
    // screen and in the record.
    processor.setParamValue (ParamIDs::feedback, 0.25f);
    EXPECT_TRUE (shows ("Deep*")) << browser.getShownName();
    EXPECT_EQ (loaded().name, "Deep*");

    processor.setParamValue (ParamIDs::feedback, 0.2f);
    EXPECT_TRUE (shows ("Deep")) << browser.getShownName();
    EXPECT_EQ (loaded().name, "Deep");

    // Within the tolerance the preset still counts as loaded.
    processor.setParamValue (ParamIDs::feedback, 0.2005f);
    // Called directly so the tolerance is checked at once instead of waiting for a tick.
    browser.timerCallback();
    EXPECT_EQ (browser.getShownName(), "Deep");
}

TEST_F (Browser, AnOldFileIsConvertedAndDoesNotCountAsModified)
{
    // These two files are numbered 2 and 3 because "Old" is the only category. Each must come out
    // in time mode 2 or 3 after loading.
    writePreset ("Old", "Triplets", { { "plugin_version", "1.2.0" }, { "preset_trip", "1" } });
    writePreset ("Old", "Unversioned", { { "preset_dot", "true" } });
    auto& browser = open();

    for (const auto& [number, mode, name] : { std::tuple { 2, 2.0f, "Triplets" }, std::tuple { 3, 3.0f, "Unversioned" } })
    {
        choose (number);
        EXPECT_FLOAT_EQ (value (ParamIDs::timeMode), mode) << name;
        // If the watch compared the old switches without converting them, this tick would mark the
        // freshly loaded preset as modified.
        browser.timerCallback();
        EXPECT_EQ (browser.getShownName(), name) << "the watch reads the old switches too";
    }
}

TEST_F (Browser, AStaleNumberReReadsTheFoldersAndLoadsTheFirstPreset)
{
    writeBank();
    auto& browser = open();

    // With two files gone, the box still holds the old numbering, so 4 now points at nothing.
    root.getChildFile ("Bass/Deep.cvpreset").deleteFile();
    root.getChildFile ("Keys/Bright.cvpreset").deleteFile();
    choose (4);

    // The folders are read again: Round becomes number 2 and is loaded, and "Keys" stays listed as
    // an empty category.
    EXPECT_EQ (loaded().number, 2);
    EXPECT_EQ (browser.getShownName(), "Round");
    EXPECT_FLOAT_EQ (value (ParamIDs::feedback), 0.3f);
    EXPECT_EQ (listOf (browser.presetBox), (juce::StringArray { "1:-init-", "Bass/", "2:Round", "Keys/", "User/" }));
}

TEST_F (Browser, ANameTooWideForTheBoxIsShortenedWhileTheFullNameIsKept)
{
    const juce::String longName ("An extremely long preset name that no box could ever hold");
    writePreset ("User", longName, {});
    auto& browser = open();
    choose (2);

    // The shown name has to fit the part of the box's width given by nameWidthShare, measured with
    // the selector's own font.
    const auto room = (int) ((float) browser.presetBox.getWidth() * CV::PresetSelector::nameWidthShare);
    const auto shown = browser.getShownName();
    EXPECT_TRUE (shown.endsWith ("...")) << shown;
    EXPECT_TRUE (longName.startsWith (shown.dropLastCharacters (3))) << shown;
    EXPECT_LE (browser.font.getStringWidthFloat (shown), (float) room);
    EXPECT_EQ (loaded().name, longName);

    // A wider box shows more of it, the whole name once it fits.
    browser.setBounds (0, 0, 1200, 26);
    EXPECT_GT (browser.getShownName().length(), shown.length());
    browser.setBounds (0, 0, 4000, 26);
    EXPECT_EQ (browser.getShownName(), longName);

    // The mark is kept when the name is shortened.
    browser.setBounds (0, 0, 480, 26);
    // The record keeps the full name with "*" appended, while the shown name is still cut to fit
    // 480 pixels.
    processor.setParamValue (ParamIDs::feedback, 0.9f);
    EXPECT_TRUE (deliverMessagesUntil ([this, &longName]
        { return loaded().name == longName + "*"; },
        2000));
    EXPECT_TRUE (browser.getShownName().endsWith ("...")) << browser.getShownName();
}

TEST_F (Browser, SavingWritesTheFileListsItAndShowsItsNameWhileACancelledDialogChangesNothing)
{
    writeBank();
    auto& browser = open();
    processor.setParamValue (ParamIDs::feedback, 0.65f);

    // An empty file stands for a cancelled dialog: no file is written and the record stays at
    // "-init-", number 1.
    browser.savePresetTo ({});
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (loaded().number, 1);

    browser.savePresetTo (browser.getLibrary().userFolder.getChildFile ("Mine"));
    const auto file = root.getChildFile ("User/Mine.cvpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (listOf (browser.presetBox).contains ("5:Mine"));
    // Mine comes after the bank's three presets in the User category, so it is number 5.
    EXPECT_EQ (loaded().number, 5);
    EXPECT_EQ (loaded().path, file.getFullPathName());
    EXPECT_EQ (browser.getShownName(), "Mine");

    processor.setParamValue (ParamIDs::feedback, 0.1f);
    // Loading it back reads the file, so the saved 0.65 returns after feedback was changed to 0.1;
    // the tolerance allows for the value being stored as text.
    choose (5);
    EXPECT_NEAR (value (ParamIDs::feedback), 0.65f, 1.0e-6f);
}

TEST_F (Browser, LayoutAtTheTopBarsSizeAndArrowsPointBothWays)
{
    auto& browser = open();
    browser.arrowAreaWidthDivisor = 6.5f;
    browser.arrowInsetDivisor = 3.4f;
    browser.arrowXOffset = -480.0f / 75.0f;
    browser.resized();

    EXPECT_EQ (browser.saveButton.getBounds(), juce::Rectangle<int> (400, 0, 80, 26));
    EXPECT_EQ (browser.presetBox.getBounds(), juce::Rectangle<int> (17, 0, 366, 26));
    // Both arrows are 12 pixels tall and centred in the 26-pixel height, so y is (26 - 12) / 2 =
    // 7; the two sit side by side, 321 + 28 = 349.
    EXPECT_EQ (browser.prevPresetButton.getBounds(), juce::Rectangle<int> (321, 7, 28, 12));
    EXPECT_EQ (browser.nextPresetButton.getBounds(), juce::Rectangle<int> (349, 7, 28, 12));
    EXPECT_EQ (browser.prevPresetButton.getName(), "prevPresetButton");
    EXPECT_EQ (browser.nextPresetButton.getName(), "nextPresetButton");

    // The previous arrow is the next one turned by half a turn: its tip points left.
    const auto tipSide = [this] (juce::ShapeButton& arrow)
    {
        // All three colours are black, so the button's state does not change the ink that is
        // counted.
        arrow.setColours (juce::Colours::black, juce::Colours::black, juce::Colours::black);
        const auto image = paint (arrow, 28, 12);
        int leftInk = 0, rightInk = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                (x < image.getWidth() / 2 ? leftInk : rightInk) += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        return leftInk > rightInk ? "right" : "left"; // the broad end is behind the tip
    };
    EXPECT_STREQ (tipSide (browser.nextPresetButton), "right");
    EXPECT_STREQ (tipSide (browser.prevPresetButton), "left");
}
