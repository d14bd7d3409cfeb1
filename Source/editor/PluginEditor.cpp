/*
 * Builds the plug-in window, owns its panels, lays them out in proportion to the window size, and
 * keeps them in step with the processor. The constructor wires the callbacks. Problems reported by
 * the top bar, the settings panel and the parameter menu all reach the help line through
 * showProblem. Custom colour changes go from the preferences through updateCustomTheme into the
 * theme manager and back to the settings panel's editors. One timer polls the meters, the
 * processor's prepared flag and restore count, the chosen refresh rate, the problem's expiry and
 * the refresh request. Mouse events from every child arrive here and drive the value labels, help
 * text, right-click menu and keyboard focus.
 */
#include "PluginEditor.h"

#include "Fonts.h"
#include "PluginProcessor.h"

namespace
{
// The window's proportions, as divisors of the length each one cuts.
constexpr double bottomStripDivisor = 5.7;   // help line and mode bar, of the height
constexpr double mainStripDivisor = 1.5;     // of what is above the bottom strip
constexpr double titleStripDivisor = 1.8;    // of what is above the main strip
constexpr double topBarInsetDivisor = 4.6;   // above and below the top bar, of its strip
constexpr int titleBarInsetDivisor = 60;     // left and right of the title bar, of the width
constexpr int mainInsetDivisor = 39;         // left and right of the main panel, of the width
constexpr int mainVerticalInsetDivisor = 30; // above and below it, of its strip
constexpr int mainLiftDivisor = 25;          // the main panel sits a little high, of its height
constexpr double modeBarDivisor = 2.4;       // of the bottom strip
constexpr int buttonColumnDivisor = 15;      // the reset and lock columns, of the width
constexpr int helpLineInsetDivisor = 47;     // left and right of the help line, of its width
constexpr int helpLineVerticalDivisor = 10;  // above and below it, of the button row
constexpr double buttonSizeDivisor = 2.5;    // the two buttons' height, of the button row
constexpr float helpLineFontDivisor = 2.2f;  // of the help line's height
constexpr juce::uint8 veilAlpha = 0x80;      // the bypass veil: half the background's strength

// Maps a mode parameter value to its help text; the table is indexed from mode 1.
const juce::String& modeDescription (int mode)
{
    static const juce::String descriptions[] = {
        "The normal mode simply plays back the dry signal.",
        "The reverse forward mode reverses the delayed signal so that every other echo will be played in reverse.",
        "The pure reverse mode plays all echoes in reverse.",
        "The chaos mode plays the echoes in varying intervals and pitches. Especially cool with large amounts of diffusion.",
        "The reverse chaos mode plays the echoes in reverse with varying intervals and pitches. Especially cool with large amounts of diffusion.",
        "The frequency mode adds a frequency shifter to the feedback loop.",
        "The pitch mode adds a pitch shifter to the feedback loop. The shortest possible delay time is 74 milliseconds.",
    };
    // Mode 3 gives index 2, the pure reverse text; 0, 8 or a negative mode falls back to index 0,
    // the normal mode.
    const auto index = mode >= 1 && mode <= (int) std::size (descriptions) ? mode - 1 : 0;
    return descriptions[index];
}

}

// Members are built in the header's declaration order, not this list's, so settingsPanel exists
// before topBar receives it and before the parameter menu binds anything.
VantrelDelayAudioProcessorEditor::VantrelDelayAudioProcessorEditor (VantrelDelayAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
    , audioProcessor (processor)
    , preferences (CV::PreferencesManager::getShared())
    , modeSelectBar (processor)
    , mainControls (processor)
    , titleBar (processor)
    , settingsPanel (processor, *preferences, [this]
          { updateCustomTheme(); })
    , topBar (processor, settingsPanel)
    , resetButtonLook (processor)
    , lockButtonLook (processor)
    , lockedParameterIDs ({ ParamIDs::dry, ParamIDs::wet })
    , bypassAttachment (*processor.parameters.getParameter (ParamIDs::bypassAll), [this] (float value)
          {
              // Any nonzero bypass value counts as bypassed; the repaint lets paintOverChildren
              // add or drop the veil.
              isBypassed = value != 0.0f;
              repaint(); })
    , parameterMenu (processor.parameters, [this] (const juce::String& problem)
          { showProblem (problem); })
{
    isBypassed = false;
    // The constrainer keeps the ratio and width limits for both host resizes and the corner
    // handle.
    setConstrainer (&windowLimits);
    setResizable (true, true);

    // A width written by hand outside the limits would give an unusable window.
    const auto width = juce::jlimit (minimumWidth, maximumWidth, preferences->getWidth());
    // With the ratio of 1.5, a width of 900 asks for 600; setSize runs resized, which leaves the
    // stored width alone when it is unchanged.
    setSize (width, windowLimits.heightFor (width));

    // Listening to itself with children included makes every mouse handler here see the child
    // under the mouse as e.eventComponent.
    addMouseListener (this, true);
    // currentTimerHz starts at 60, which matches this 16 ms period, so the timer only changes once
    // the settings report a different rate.
    startTimer (initialTimerMilliseconds);

    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (descriptionLabel);

    resetButton.setLookAndFeel (&resetButtonLook);
    resetButton.onClick = [this]
    { audioProcessor.resetRequest.exchange (true); };
    // The description property is what mouseMove shows in the help line while the mouse is over
    // the button.
    resetButton.getProperties().set ("description", "Reset sound.");
    addAndMakeVisible (resetButton);

    lockButton.setLookAndFeel (&lockButtonLook);
    // A toggle button has flipped its state before onClick runs, so getToggleState is already the
    // new lock.
    lockButton.onClick = [this]
    { updateDryWetLocked (lockButton.getToggleState()); };
    lockButton.getProperties().set ("description", "Lock \"Dry\" and \"Wet\" values for browsing presets.");
    addAndMakeVisible (lockButton);

    for (auto* panel : std::initializer_list<juce::Component*> { &modeSelectBar, &mainControls, &titleBar, &topBar })
        addAndMakeVisible (panel);

    setDescriptionForMode();

    const auto report = [this] (const juce::String& problem)
    { showProblem (problem); };
    topBar.reportProblemsTo (report);
    settingsPanel.reportProblem = report;

    // The top bar's gear opens it.
    addChildComponent (settingsPanel);
    // Hidden and deaf to clicks until opened, because resized gives it the whole window and it
    // would otherwise cover every panel.
    settingsPanel.setVisible (false);
    settingsPanel.setInterceptsMouseClicks (false, false);

    // Calls the lambda above with the parameter's current value, so isBypassed matches the host's
    // state from the first paint.
    bypassAttachment.sendInitialUpdate();

    // Pushes the stored custom colours into the theme manager before themeChanged colours the help
    // line from the current theme.
    showCustomColours();
    preferences->addListener (this);
    audioProcessor.themeManager.addListener (this);
    themeChanged();
    nameParts();
    bindParameterMenu();
    // Runs last because it walks only the children that exist now; anything added later keeps its
    // own focus settings.
    keepKeysForTheHost (*this);
}

void VantrelDelayAudioProcessorEditor::nameParts()
{
    const std::pair<juce::Component*, const char*> parts[] = {
        { &topBar, "TopBar" },
        { &titleBar, "TitleBar" },
        { &mainControls, "MainControls" },
        { &modeSelectBar, "ModeSelectBar" },
        { &settingsPanel, "SettingsPanel" },
        { &descriptionLabel, "HelpLine" },
        { &resetButton, "ResetButton" },
        { &lockButton, "LockButton" },
    };

    for (const auto& [part, id] : parts)
        part->setComponentID (id);
}

void VantrelDelayAudioProcessorEditor::keepKeysForTheHost (juce::Component& component)
{
    // Subclasses of Slider or TextEditor also pass these casts; every other component in the tree
    // loses both kinds of focus.
    const auto usesKeys = dynamic_cast<juce::Slider*> (&component) != nullptr || dynamic_cast<juce::TextEditor*> (&component) != nullptr;

    if (!usesKeys)
    {
        component.setWantsKeyboardFocus (false);
        component.setMouseClickGrabsKeyboardFocus (false);
    }

    for (auto* child : component.getChildren())
        keepKeysForTheHost (*child);
}

void VantrelDelayAudioProcessorEditor::giveBackKeyboardFocus()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Only a focused descendant of this window is touched, and never a text box, so typing in
    // progress keeps its keys.
    if (focused != nullptr && isParentOf (focused) && dynamic_cast<juce::TextEditor*> (focused) == nullptr)
        focused->giveAwayKeyboardFocus();
}

void VantrelDelayAudioProcessorEditor::bindParameterMenu()
{
    mainControls.bindParameterMenu (parameterMenu);
    titleBar.bindParameterMenu (parameterMenu);
    modeSelectBar.bindParameterMenu (parameterMenu);
    topBar.bindParameterMenu (parameterMenu);
}

VantrelDelayAudioProcessorEditor::~VantrelDelayAudioProcessorEditor()
{
    // Listeners and the timer are stopped first so that no theme, preference or timer callback
    // reaches an editor being torn down.
    audioProcessor.themeManager.removeListener (this);
    preferences->removeListener (this);
    stopTimer();
    lockButton.setLookAndFeel (nullptr);
    resetButton.setLookAndFeel (nullptr);
}

//==============================================================================
void VantrelDelayAudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // Published on every resize, even when the stored preference is unchanged.
    audioProcessor.editorWidth.store (width);
    // Only a new width is written: the window opening at the width the file gives (or the default,
    // as when the LV2 build step creates it) leaves the file alone.
    if (width != preferences->getWidth())
        preferences->setValue (CV::PreferencesManager::widthKey, width);

    settingsPanel.setBounds (getLocalBounds());

    auto area = getLocalBounds();
    // At 900 by 600: bottom strip 105, main strip (int) (495 / 1.5) = 330, title strip (int) (165
    // / 1.8) = 91, top strip the remaining 74.
    const auto bottomHeight = (int) (height / bottomStripDivisor);
    auto bottomStrip = area.removeFromBottom (bottomHeight);
    const auto mainHeight = (int) ((height - bottomHeight) / mainStripDivisor);
    auto mainStrip = area.removeFromBottom (mainHeight);
    auto titleStrip = area.removeFromBottom ((int) ((height - bottomHeight - mainHeight) / titleStripDivisor));
    auto topStrip = area;

    // At 74 high the inset is 16 above and below, leaving a 42-pixel top bar.
    const auto topBarArea = topStrip.reduced (0, (int) (topStrip.getHeight() / topBarInsetDivisor));
    const auto titleBarArea = titleStrip.reduced (width / titleBarInsetDivisor, 0);
    auto mainControlsArea = mainStrip.reduced (width / mainInsetDivisor, mainHeight / mainVerticalInsetDivisor);
    // At 900 by 600 the panel is 330 - 2 * 11 = 308 high and is lifted 308 / 25 = 12 pixels.
    mainControlsArea.translate (0, -mainControlsArea.getHeight() / mainLiftDivisor);

    // At a bottom strip of 105 the mode bar takes 43, leaving a button row of 62.
    const auto modeSelectBarArea = bottomStrip.removeFromTop ((int) (bottomHeight / modeBarDivisor));
    const auto buttonRow = bottomStrip.getHeight();
    // Each column is 900 / 15 = 60 wide: reset at the far right, lock to its left, the help line
    // in the remaining 780.
    auto resetColumn = bottomStrip.removeFromRight (width / buttonColumnDivisor);
    auto lockColumn = bottomStrip.removeFromRight (width / buttonColumnDivisor);
    const auto descriptionArea = bottomStrip.reduced (bottomStrip.getWidth() / helpLineInsetDivisor, buttonRow / helpLineVerticalDivisor);

    // At a 62-pixel row the buttons are 24 square; the reset button is centred in its column.
    const auto buttonSize = (int) (buttonRow / buttonSizeDivisor);
    const juce::Rectangle<int> resetButtonArea { resetColumn.getX() + (resetColumn.getWidth() - buttonSize) / 2, resetColumn.getY() + (buttonRow - buttonSize) / 2, buttonSize, buttonSize };
    // The lock area starts half a button into its column and is a full column wide, sharing the
    // reset button's top.
    const juce::Rectangle<int> lockButtonArea { lockColumn.getX() + buttonSize / 2, resetButtonArea.getY(), width / buttonColumnDivisor, buttonSize };

    topBar.setBounds (topBarArea);
    titleBar.setBounds (titleBarArea);
    mainControls.setBounds (mainControlsArea);
    modeSelectBar.setBounds (modeSelectBarArea);
    descriptionLabel.setBounds (descriptionArea);
    resetButton.setBounds (resetButtonArea);
    lockButton.setBounds (lockButtonArea);

    // A 50-pixel help line gives a font about 22.7 high; setting it only on change avoids relaying
    // out the label on every resize.
    const auto helpFont = Fonts::getMainFont ((float) descriptionArea.getHeight() / helpLineFontDivisor);
    if (helpFont != descriptionLabel.getFont())
        descriptionLabel.setFont (helpFont);
}

void VantrelDelayAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (audioProcessor.themeManager.getCurrentTheme().background);
}

void VantrelDelayAudioProcessorEditor::themeChanged()
{
    descriptionLabel.setColour (juce::Label::textColourId, audioProcessor.themeManager.getCurrentTheme().text);
    repaint();
}

void VantrelDelayAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (!isBypassed)
        return;

    const auto& theme = audioProcessor.themeManager.getCurrentTheme();
    // Drawn after the children, so the half-strength background dims the whole window.
    g.fillAll (theme.background.withAlpha (veilAlpha));

    // The product name stays bright.
    titleBar.paintProductNameOver (g, theme.text);
}

//==============================================================================
void VantrelDelayAudioProcessorEditor::timerCallback()
{
    mainControls.updateMeters();

    const auto prepared = audioProcessor.prepared.load();
    const auto restoreCount = audioProcessor.stateRestoreCount.load();

    // Comparing counts rather than flags means several restores between two ticks still cause one
    // follow.
    if (prepared != lastPreparedFlag || restoreCount != lastStateRestoreCount)
    {
        lastPreparedFlag = prepared;
        lastStateRestoreCount = restoreCount;
        followProcessorState();
    }

    if (settingsPanel.getRefreshRate() != currentTimerHz)
        followRefreshRate (settingsPanel.getRefreshRate());

    // The help line returns to the mode's text on the first tick after the deadline, not at the
    // exact moment.
    if (isShowingProblem() && juce::Time::getMillisecondCounter() >= problemShownUntil)
    {
        problemShownUntil = 0;
        setDescriptionForMode();
    }

    if (audioProcessor.uiRefreshRequest.load())
    {
        repaint();
        // The request is cleared only after the repaint has been asked for.
        audioProcessor.uiRefreshRequest.exchange (false);
    }
}

void VantrelDelayAudioProcessorEditor::followProcessorState()
{
    // The top bar follows first; the lock is then read back from the records the processor
    // restored.
    topBar.followRestoredState();
    const auto locked = audioProcessor.splitTestRecords.isDryWetLocked();
    // dontSendNotification keeps onClick from firing; updateDryWetLocked below does its work
    // explicitly.
    lockButton.setToggleState (locked, juce::dontSendNotification);
    updateDryWetLocked (locked);
    repaint();
}

void VantrelDelayAudioProcessorEditor::followRefreshRate (int rate)
{
    currentTimerHz = rate;
    mainControls.setMeterRefreshRate (rate);
    // startTimerHz replaces the running period, so the new rate applies from the next tick.
    startTimerHz (rate);
}

//==============================================================================
void VantrelDelayAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    updateValueLabels (c);

    // While a problem shows, hovering neither replaces nor clears it; value labels still update
    // above.
    if (isShowingProblem())
        return;

    auto description = c != nullptr ? c->getProperties()["description"] : juce::var();

    // Only one level up is searched: a description on a grandparent is not found.
    if (description.isVoid() && c != nullptr && c->getParentComponent() != nullptr)
        description = c->getParentComponent()->getProperties()["description"];

    // Hovering anything without a description brings back the current mode's text.
    if (description.isVoid())
        setDescriptionForMode();
    else
        descriptionLabel.setText (description.toString(), juce::dontSendNotification);
}

void VantrelDelayAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    updateValueLabels (e.eventComponent);

    // Only popup-menu clicks, such as a right click, go on to the menu.
    if (!e.mods.isPopupMenu() || e.eventComponent == nullptr)
        return;

    // Components not bound to a parameter give null and get no menu; the menu opens asynchronously
    // beside the clicked control.
    if (auto* parameter = parameterMenu.parameterOf (e.eventComponent))
        parameterMenu.createMenu (*e.eventComponent, *parameter, getHostContext())
            .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (e.eventComponent));
}

void VantrelDelayAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e) { updateValueLabels (e.eventComponent); }

void VantrelDelayAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    // Told of every child the mouse leaves: only leaving the window counts.
    if (!isMouseOver (true))
        giveBackKeyboardFocus();
}

void VantrelDelayAudioProcessorEditor::updateValueLabels (juce::Component* c)
{
    // The title bar's echo offset label gets the first chance; the main controls' labels update
    // only when it reports nothing handled.
    if (!titleBar.updateEchoOffsetLabelText (c))
        mainControls.updateValueLabels (c);
}

void VantrelDelayAudioProcessorEditor::showProblem (const juce::String& problem)
{
    // Never 0, which means no problem, even where the counter wraps.
    problemShownUntil = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter() + problemShownMs);
    // At a counter of 10000 the problem stays until 14000.
    descriptionLabel.setText (problem, juce::dontSendNotification);
}

void VantrelDelayAudioProcessorEditor::setDescriptionForMode()
{
    descriptionLabel.setText (modeDescription (currentMode()), juce::dontSendNotification);
}

int VantrelDelayAudioProcessorEditor::currentMode() const
{
    // The raw float value is truncated, so a stored 3.0 gives mode 3.
    return (int) audioProcessor.parameters.getRawParameterValue (ParamIDs::mode)->load();
}

//==============================================================================
void VantrelDelayAudioProcessorEditor::updateDryWetLocked (bool locked)
{
    audioProcessor.splitTestRecords.setDryWetLocked (locked);
    // An empty list when unlocked lets preset loads change dry and wet like every other parameter.
    topBar.keepOnPresetLoads (locked ? lockedParameterIDs : juce::StringArray());
}

std::array<juce::Colour, 4> VantrelDelayAudioProcessorEditor::updateCustomTheme()
{
    // The order background, text, dimmed, accent matches the editors' order in
    // SettingsPanel::showCustomColours.
    const std::array<juce::Colour, 4> colours {
        preferences->getCustomColour (CV::PreferencesManager::customBackgroundKey),
        preferences->getCustomColour (CV::PreferencesManager::customTextKey),
        preferences->getCustomColour (CV::PreferencesManager::customDimmedKey),
        preferences->getCustomColour (CV::PreferencesManager::customAccentKey),
    };

    audioProcessor.themeManager.setCustomColours (colours[0], colours[1], colours[2], colours[3]);

    repaint();
    return colours;
}

void VantrelDelayAudioProcessorEditor::showCustomColours()
{
    // The same colours come back to the panel, which shows each one as ARGB hex in its editor.
    settingsPanel.showCustomColours (updateCustomTheme());
}

void VantrelDelayAudioProcessorEditor::settingChanged (const juce::String& key)
{
    // Other keys are ignored here; the settings panel follows the theme and refresh rate keys
    // itself.
    if (CV::PreferencesManager::isCustomColourKey (key))
        showCustomColours();
}
