/*
 * Builds the top strip: the randomize button, the A/B buttons, one preset selector per side and
 * the settings gear. The side parameter drives two things. One is sideButtons, which keeps the A
 * and B buttons on the parameter's value. The other is sideAttachment, whose callback showSide
 * leaves only the live side's selector visible and clickable. accentFollower passes each theme and
 * accent to followTheme, which recolours the selectors and the gear. resized slices the width from
 * left to right into columns, and both selectors share one area laid out by layOutSelector.
 */
#include "TopBar.h"

#include "ControlLooks.h"
#include "HelpText.h"
#include "PluginProcessor.h"
#include "ProcessorPresets.h"
#include "gui/Icons.h"

namespace
{
// Proportions of the bar, as divisors of the length they cut.
constexpr int sideMarginDivisor = 40;
constexpr float randomizeColumnDivisor = 4.8f; // of the width left between the margins
constexpr int randomizeInsetDivisor = 12;      // of the randomize column
constexpr float childMarginDivisor = 4.9f;     // above and below the buttons and browsers, of the height
constexpr int sideColumnDivisor = 6;           // the A/B column, of the width still free
constexpr int sideInsetDivisor = 7;            // of the A/B column
constexpr float selectorColumnDivisor = 1.15f; // the browsers, of the width still free
constexpr float settingsInsetDivisor = 3.5f;   // of the settings column, on each side
constexpr float settingsShift = 0.25f;         // the gear moves right by this share of its width
constexpr int settingsMarginDivisor = 6;       // above and below the gear, of the height
constexpr float cornerDivisor = 5.0f;          // of the bar's height

// The browsers' arrows sit a little further in, and their names are written large.
constexpr float selectorArrowAreaDivisor = 6.5f;
constexpr float selectorArrowInsetDivisor = 3.4f;
constexpr float selectorArrowOffsetDivisor = 75.0f;
constexpr float selectorFontDivisor = 1.45f;
constexpr float subMenuOutlineDivisor = 9.0f;
constexpr float subMenuCornerDivisor = 6.0f;
constexpr float subMenuLabelInsetXDivisor = 30.0f;
constexpr float subMenuLabelInsetYDivisor = 20.0f;

// The parameter is looked up by ID on every call; the constructor uses it three times.
juce::RangedAudioParameter& sideParameter (VantrelDelayAudioProcessor& processor)
{
    return *processor.parameters.getParameter (ParamIDs::splitTestingSide);
}
}

// forSideA picks which side's preset library the selector is built on.
TopBar::PresetSelector::PresetSelector (VantrelDelayAudioProcessor& processor, bool forSideA)
    : CV::PresetSelector (ProcessorPresets::createLibrary (processor, forSideA))
{
}

TopBar::TopBar (VantrelDelayAudioProcessor& processorToUse, CV::OverlayPanel& settingsPanelToOpen)
    : processor (&processorToUse)
    , abButtonLook (processorToUse, MultiOptButtonLook::Row::sides)
    , buttonsLook (processorToUse)
    , presetBoxLook (processorToUse, ComboBoxLook::Style::presets, presetSelectorA.presetBox)
    , settingsPanel (settingsPanelToOpen)
    , sideButtons (sideParameter (processorToUse), { &aButton, &bButton }, 0)
    , sideAttachment (sideParameter (processorToUse), [this] (float side)
          { showSide (side); })
    , presetSelectorA (processorToUse, true)
    , presetSelectorB (processorToUse, false)
    , accentFollower (processorToUse.themeManager, processorToUse.parameters, [this] (const CV::ThemeManager::Theme& theme, juce::Colour accent)
          { followTheme (theme, accent); })
{
    // The gear's look is fully set up before the button is given it.
    useGearLook (settingsButtonLook);
    settingsButtonLook.style = CV::SimplePathButtonLook::iconOnly;

    settingsButton.setTitle ("Settings");
    settingsButton.setLookAndFeel (&settingsButtonLook);
    // Opens the pop-over passed in, which the header requires to outlive the bar.
    settingsButton.onClick = [this]
    { settingsPanel.open(); };
    addAndMakeVisible (settingsButton);

    for (auto* button : { &aButton, &bButton })
        button->describeParameter (sideParameter (processorToUse));

    // Each button's component ID and its visible text are the same caption string.
    for (auto [button, caption] : { std::pair<juce::Button*, const char*> { &aButton, "A" }, { &bButton, "B" }, { &randomizeButton, "Randomize!" } })
    {
        button->setComponentID (caption);
        button->setButtonText (caption);
    }

    for (auto* button : { &aButton, &bButton })
        button->setLookAndFeel (&abButtonLook);

    // The connected edges make A and B draw as one joined pair.
    aButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    bButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    randomizeButton.setLookAndFeel (&buttonsLook);

    describe (aButton, "Switch to split testing side A. With split testing you can quickly listen for differences between two sounds.");
    describe (bButton, "Switch to split testing side B. With split testing you can quickly listen for differences between two sounds.");
    describe (randomizeButton, "Randomize all parameters in the plugin to discover new interesting sounds.");

    presetSelectorA.setComponentID ("Presets A");
    presetSelectorB.setComponentID ("Presets B");

    // Both selectors share presetBoxLook and buttonsLook, so the destructor clears the looks on
    // both.
    for (auto* selector : { &presetSelectorA, &presetSelectorB })
    {
        selector->presetBox.setLookAndFeel (&presetBoxLook);
        selector->saveButton.setLookAndFeel (&buttonsLook);
        selector->saveButton.setButtonText ("Save");
        describe (selector->saveButton, "Save current plugin state as a preset.");
        describe (selector->presetBox, "Browse presets or reset the plugin state with the -init- preset.");
        describe (selector->prevPresetButton, "Load previous preset.");
        describe (selector->nextPresetButton, "Load next preset.");
    }

    randomizeButton.onClick = [this]
    { processor->randomizeParameters(); };

    for (auto* child : std::initializer_list<juce::Component*> { &aButton, &bButton, &randomizeButton, &presetSelectorA, &presetSelectorB })
        addAndMakeVisible (child);

    // Calls showSide with the current side, so exactly one selector is shown from the start.
    sideAttachment.sendInitialUpdate();
}

TopBar::~TopBar()
{
    for (auto* selector : { &presetSelectorA, &presetSelectorB })
    {
        selector->presetBox.setLookAndFeel (nullptr);
        selector->saveButton.setLookAndFeel (nullptr);
    }

    // Every look set in the constructor is cleared, because the looks are members destroyed along
    // with the bar.
    for (auto* button : std::initializer_list<juce::Component*> { &aButton, &bButton, &randomizeButton, &settingsButton })
        button->setLookAndFeel (nullptr);
}

void TopBar::followRestoredState()
{
    // The attachments follow a change made on another thread only a message later.
    sideButtons.showCurrentValue();
    sideAttachment.sendInitialUpdate();

    // Both selectors are initialised again, the hidden one too.
    for (auto* selector : { &presetSelectorA, &presetSelectorB })
        selector->initialize();
}

void TopBar::reportProblemsTo (std::function<void (const juce::String&)> report)
{
    // report is needed twice, so A gets a copy and only B takes the moved value.
    presetSelectorA.reportProblem = report;
    presetSelectorB.reportProblem = std::move (report);
}

void TopBar::keepOnPresetLoads (const juce::StringArray& parameterIDs)
{
    // Each selector gets its own copy of the same ID list.
    for (auto* selector : { &presetSelectorA, &presetSelectorB })
        selector->excludedParameterIDs = parameterIDs;
}

void TopBar::showSide (float side)
{
    // The side value is truncated: 0 means side A, and any nonzero value, such as 1.0, means side
    // B.
    const auto sideB = (int) side != 0;
    presetSelectorB.setVisible (sideB);
    // The hidden selector also stops taking clicks, because both occupy selectorArea.
    presetSelectorB.setInterceptsMouseClicks (sideB, sideB);
    presetSelectorA.setVisible (!sideB);
    presetSelectorA.setInterceptsMouseClicks (!sideB, !sideB);
}

//==============================================================================
void TopBar::bindParameterMenu (ParameterMenu& menu)
{
    // Both buttons are bound to the same side parameter, so a right-click on either offers it.
    menu.bind (aButton, ParamIDs::splitTestingSide);
    menu.bind (bButton, ParamIDs::splitTestingSide);
}

void TopBar::paint (juce::Graphics& g)
{
    // The bar is filled in the theme's text colour with a corner radius of height / 5. For
    // example, a height of 50 gives a radius of 10.
    g.setColour (processor->themeManager.getCurrentTheme().text);
    g.fillRoundedRectangle (backgroundArea.toFloat(), (float) getHeight() / cornerDivisor);
}

void TopBar::followTheme (const CV::ThemeManager::Theme& theme, juce::Colour accent)
{
    for (auto* selector : { &presetSelectorA, &presetSelectorB })
    {
        selector->setArrowColours (theme.text, accent);
        selector->saveButtonLook.c0 = theme.background;
        selector->saveButtonLook.c1 = theme.text;
        selector->saveButtonLook.c2 = accent;
        selector->dropdownLook.backgroundColour = theme.background;
        selector->dropdownLook.textColour = theme.text;
        selector->presetBox.setColour (juce::ComboBox::textColourId, theme.text);
    }

    // The gear is drawn in the background colour so it stands out on the text-coloured bar, and it
    // turns to the accent while pressed.
    settingsButtonLook.iconColour = theme.background;
    settingsButtonLook.iconColourDown = accent;
    // The repaint lets paint pick up the new text colour.
    repaint();
}

void TopBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Example: with w = 800 and h = 50, margin = 20, childMargin = 10 (50 / 4.9 = 10.2) and
    // childHeight = 30.
    const auto margin = w / sideMarginDivisor;
    const auto childMargin = (int) ((float) h / childMarginDivisor);
    const auto childHeight = h - 2 * childMargin;

    backgroundArea = { margin, 0, w - 2 * margin, h };
    auto free = w - 2 * margin;
    auto x = margin;

    // Example: free = 760, so randomizeWidth = 158 and the inset is 13, giving a button from x =
    // 33 that is 132 wide. jmin keeps each column within the space left.
    const auto randomizeWidth = juce::jmin (free, (int) ((float) free / randomizeColumnDivisor));
    const auto randomizeInset = randomizeWidth / randomizeInsetDivisor;
    randomizeArea = { x + randomizeInset, childMargin, randomizeWidth - 2 * randomizeInset, childHeight };
    x += randomizeWidth;
    free -= randomizeWidth;

    // Example: free = 602 gives sideWidth = 100, an inset of 14 and buttonsWidth = 72. A spans 36
    // pixels from x = 192, and B takes the other 36. With an odd width, the extra pixel goes to B.
    const auto sideWidth = juce::jmin (free, free / sideColumnDivisor);
    const auto sideInset = sideWidth / sideInsetDivisor;
    const auto buttonsWidth = sideWidth - 2 * sideInset;
    aButtonArea = { x + sideInset, childMargin, buttonsWidth / 2, childHeight };
    bButtonArea = { aButtonArea.getRight(), childMargin, buttonsWidth - buttonsWidth / 2, childHeight };
    x += sideWidth;
    free -= sideWidth;

    // Example: 502 pixels remain, so the browsers get 436 from x = 278, leaving 66 pixels for the
    // gear.
    const auto selectorWidth = juce::jmin (free, (int) ((float) free / selectorColumnDivisor));
    selectorArea = { x, childMargin, selectorWidth, childHeight };
    x += selectorWidth;
    free -= selectorWidth;

    // Example: the inset is 18, gearWidth = 30 and gearMargin = 8. The gear sits at x = 714 + 18 +
    // 7 = 739, is 34 pixels high, and ends before the right margin at 780.
    const auto settingsInset = (int) ((float) free / settingsInsetDivisor);
    const auto gearWidth = free - 2 * settingsInset;
    const auto gearMargin = h / settingsMarginDivisor;
    settingsButtonArea = { x + settingsInset + (int) ((float) gearWidth * settingsShift), gearMargin, gearWidth, h - 2 * gearMargin };

    randomizeButton.setBounds (randomizeArea);
    aButton.setBounds (aButtonArea);
    bButton.setBounds (bButtonArea);
    settingsButton.setBounds (settingsButtonArea);

    for (auto* selector : { &presetSelectorA, &presetSelectorB })
        layOutSelector (*selector);
}

void TopBar::layOutSelector (PresetSelector& selector)
{
    selector.arrowAreaWidthDivisor = selectorArrowAreaDivisor;
    selector.arrowInsetDivisor = selectorArrowInsetDivisor;
    // A negative offset pulls the arrows left by a share of the width, about 5.8 pixels when the
    // width is 436.
    selector.arrowXOffset = -(float) selectorArea.getWidth() / selectorArrowOffsetDivisor;

    auto& look = selector.dropdownLook;
    look.outlineDivisor = subMenuOutlineDivisor;
    look.cornerDivisor = subMenuCornerDivisor;
    look.labelInsetXDivisor = subMenuLabelInsetXDivisor;
    look.labelInsetYDivisor = subMenuLabelInsetYDivisor;

    // Example: a height of 30 gives a font of about 20.7. The selector, its dropdown and its popup
    // all use this one font.
    const auto font = CV::getFontDaysOne ((float) selectorArea.getHeight() / selectorFontDivisor);
    selector.font = font;
    look.font = font;
    look.popupFont = font;

    selector.setBounds (selectorArea);
}
