/*
 * A preset browser strip: a combo box listing the library's presets by category, with previous and
 * next arrows and a save button. Every load goes through the box's change handler. It asks the
 * library to select the number, then clears the selection, so the box shows the loaded preset's
 * shortened name as its nothing-selected text. While the strip is visible, a timer refreshes the
 * modified mark and the name. Saving goes through an asynchronous file chooser and then re-reads
 * the list.
 */
#include "PresetSelector.h"

#include "Icons.h"

namespace CV
{

namespace
{
constexpr const char* saveDialogTitle = "Save preset";

// The right arrow uses the icon as loaded. The left one is the same path rotated by pi about its
// bounds' centre, so both fill the same box.
juce::Path chevronPointing (bool right)
{
    auto path = loadIcon (PathDatas::chevron);

    if (!right)
        path.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi,
            path.getBounds().getCentreX(), path.getBounds().getCentreY()));

    return path;
}
}

// libraryToShow must not be null: it is dereferenced in the initialiser list.
PresetSelector::PresetSelector (std::unique_ptr<PresetLibrary> libraryToShow)
    : library (std::move (libraryToShow))
    , excludedParameterIDs (library->excludedParameterIDs)
    , prevPresetButton ("prevPresetButton", selectorColours.arrow, selectorColours.arrow, selectorColours.arrowPressed)
    , nextPresetButton ("nextPresetButton", selectorColours.arrow, selectorColours.arrow, selectorColours.arrowPressed)
{
    presetBox.setComponentID ("Presets");
    presetBox.setLookAndFeel (&dropdownLook);
    presetBox.onChange = [this]
    { presetChosen(); };

    saveButton.setComponentID ("Save");
    saveButton.setLookAndFeel (&saveButtonLook);
    saveButton.onClick = [this]
    { launchSaveDialog(); };

    // The shapes keep their proportions without resizing the buttons; resized() places them.
    prevPresetButton.setShape (chevronPointing (false), false, true, false);
    nextPresetButton.setShape (chevronPointing (true), false, true, false);

    // The box's own handler runs the load, so arrows, clicks and reloads take one path.
    prevPresetButton.onClick = [this]
    { presetBox.setSelectedId (library->getPreviousPresetNumber(), juce::sendNotificationAsync); };
    nextPresetButton.onClick = [this]
    { presetBox.setSelectedId (library->getNextPresetNumber(), juce::sendNotificationAsync); };

    showPresetsList();

    for (auto* child : std::initializer_list<juce::Component*> { &presetBox, &saveButton, &prevPresetButton, &nextPresetButton })
        addAndMakeVisible (child);

    // The timer is stopped first in the destructor, so no tick reaches a selector being torn down.
    startTimer (timerIntervalMs);
}

PresetSelector::~PresetSelector()
{
    stopTimer();
    // Detaches the member look-and-feels, so the components hold no pointer to them while members
    // are destroyed.
    presetBox.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
}

//==============================================================================
void PresetSelector::updatePresetsList()
{
    library->updatePresetsList();
    showPresetsList();
}

void PresetSelector::showPresetsList()
{
    // Clearing without notification keeps the rebuild from loading anything.
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItem (PresetLibrary::initName, PresetLibrary::initNumber);

    for (const auto& category : library->getCategories())
    {
        juce::PopupMenu subMenu;
        subMenu.setLookAndFeel (&dropdownLook);

        for (const auto& preset : category.presets)
            subMenu.addItem (preset.number, preset.name);

        presetBox.getRootMenu()->addSubMenu (category.name, subMenu);
    }

    // A rebuild leaves nothing selected, so the name is shown again with its mark left as it is.
    updatePresetName (false, false);
}

void PresetSelector::presetChosen()
{
    const auto number = presetBox.getSelectedId();

    // Id 0 means nothing is selected, which loads nothing.
    if (number == 0)
        return;

    // Counting before the load lets a changed list be noticed afterwards.
    const auto itemsBefore = library->getNumberOfItems();
    // The name is read before selectPreset, since a rebuild below would clear the items.
    const auto name = presetBox.getItemText (presetBox.indexOfItemId (number));

    // A failed load is reported, and the list or name is still refreshed below.
    if (!library->selectPreset (number))
        report ("Preset not loaded: " + name.quoted() + " cannot be read.");

    // A stale number made the library re-read the folders: show what it found.
    if (library->getNumberOfItems() != itemsBefore)
        showPresetsList();
    else
        updatePresetName (false, false);
}

void PresetSelector::initialize()
{
    library->initialize();

    // The shown name gets its mark now rather than on the next tick; see timerCallback for why
    // a hidden browser's name is left alone.
    if (isVisible())
        library->updateModifiedMark();

    updatePresetName (false, false);
}

//==============================================================================
void PresetSelector::timerCallback()
{
    // A hidden browser belongs to the side that is not live: the parameters hold the other
    // side's values, and a mark drawn from them would end up in that side's saved name.
    if (!isVisible())
        return;

    library->updateModifiedMark();
    showName();
}

void PresetSelector::updatePresetName (bool addMark, bool removeMark)
{
    library->updatePresetName (addMark, removeMark);
    showName();

    // Nothing stays selected, so the box always shows the name and choosing the same
    // preset again reloads it.
    presetBox.setSelectedId (0, juce::dontSendNotification);
}

void PresetSelector::showName()
{
    const auto name = library->getLoadedPreset().name;

    // Each timer tick calls this, so text measuring is skipped while the name, box width and font
    // are unchanged.
    if (name == shownFullName && presetBox.getWidth() == shownBoxWidth && font == shownFont)
        return;

    shownFullName = name;
    shownBoxWidth = presetBox.getWidth();
    shownFont = font;

    auto shortened = name;
    // Only nameWidthShare of the box width goes to the name; resized() places the arrows at the
    // box's right end.
    fitTextToWidth ((int) ((float) presetBox.getWidth() * nameWidthShare), font, shortened);

    // Repaints only when the shortened text actually differs.
    if (presetBox.getTextWhenNothingSelected() != shortened)
    {
        presetBox.setTextWhenNothingSelected (shortened);
        presetBox.repaint();
    }
}

//==============================================================================
void PresetSelector::launchSaveDialog()
{
    // The chooser is kept in a member because launchAsync returns at once and the chooser must
    // live until its callback runs.
    fileChooser = std::make_unique<juce::FileChooser> (saveDialogTitle, library->userFolder, juce::String ("*") + PresetFile::extension);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode, [this] (const juce::FileChooser& chooser)
        { savePresetTo (chooser.getResult()); });
}

void PresetSelector::savePresetTo (const juce::File& file)
{
    // A cancelled dialog gives an empty File, and nothing is saved.
    if (file == juce::File())
        return;

    if (const auto saved = library->savePreset (file); saved.failed())
        report ("Preset not saved: " + saved.getErrorMessage() + ".");

    // Re-read even after a failed save, so a newly written file shows up in the list.
    updatePresetsList();
}

void PresetSelector::report (const juce::String& problem)
{
    // Without a reportProblem handler, problems are dropped silently.
    if (reportProblem)
        reportProblem (problem);
}

void PresetSelector::setArrowColours (juce::Colour normal, juce::Colour pressed)
{
    selectorColours = { normal, pressed };

    for (auto* arrow : { &prevPresetButton, &nextPresetButton })
        arrow->setColours (normal, normal, pressed);
}

//==============================================================================
void PresetSelector::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The save button takes w / saveButtonWidthDivisor, capped at the whole width; the box and
    // arrows share what is left.
    const auto saveWidth = juce::jmin (w, (int) ((float) w / saveButtonWidthDivisor));
    saveButton.setBounds (w - saveWidth, 0, saveWidth, h);

    const auto boxArea = w - saveWidth;
    const auto inset = (int) ((float) boxArea / boxInsetDivisor);
    presetBox.setBounds (inset, 0, boxArea - 2 * inset, h);

    const auto boxWidth = presetBox.getWidth();
    const auto arrowsWidth = juce::jmin (boxWidth, (int) ((float) boxWidth / arrowAreaWidthDivisor));
    // The arrows end at the box's right edge, shifted by arrowXOffset.
    const auto arrowsX = presetBox.getRight() + (int) arrowXOffset - arrowsWidth;
    const auto arrowInset = (int) ((float) h / arrowInsetDivisor);
    // prev gets half the arrow area, rounded down, and next gets the rest. For example, 41 pixels
    // split into 20 and 21.
    const auto prevWidth = juce::jmin (arrowsWidth, (int) ((float) arrowsWidth * 0.5f));
    prevPresetButton.setBounds (arrowsX, arrowInset, prevWidth, h - 2 * arrowInset);
    nextPresetButton.setBounds (arrowsX + prevWidth, arrowInset, arrowsWidth - prevWidth, h - 2 * arrowInset);

    // A new box width can need a different shortening of the name.
    updatePresetName (false, false);
}

}
