/*
 * Builds the custom-theme pop-over out of ColourEditor rows. Each row holds references to the
 * menu's colourSet, its editorFont and one field of customColours, so an accepted edit changes the
 * menu's stored colour in place. applyText checks the typed text and writes the referenced colour.
 * It then calls the row's onChange, which is saveCustomColours, and that writes all four colours
 * to preferences and calls onCustomColoursChanged. setColours copies a theme into colourSet and
 * has every row re-read it through followColours. shownEditors decides whether the Dimmed row is
 * added and laid out.
 */
#include "CustomThemeMenu.h"

namespace CV
{

namespace
{
constexpr int rgbDigits = 6;
constexpr float swatchOutlineDivisor = 7.0f; // swatch ring thickness, in row heights
constexpr float nameShareDivisor = 2.1f;     // the name takes this share of the width left of the swatch
}

//==============================================================================
juce::CaretComponent* CustomThemeMenu::ColourEditor::TextEditorLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The base look creates the caret and this one only recolours it; followColours keeps
    // caretColour equal to the theme's text colour.
    auto* caret = EmbeddedFontLook::createCaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, caretColour);
    return caret;
}

CustomThemeMenu::ColourEditor::ColourEditor (const juce::String& nameToShow, const juce::String& initialText, ColourSet& colourSetToUse,
    juce::Font& fontToUse, juce::Colour& colourToEdit, std::function<void()> onChangeToCall)
    : name (nameToShow)
    , colourSet (colourSetToUse)
    , font (fontToUse)
    , lastValidText (initialText)
    , colour (colourToEdit)
    , onChange (std::move (onChangeToCall))
{
    hexLabel.setText (initialText, juce::dontSendNotification);
    // The field opens for editing on a single click, not on a double click.
    hexLabel.setEditable (true, false, false);
    hexLabel.setLookAndFeel (&textEditorLook);
    hexLabel.onTextChange = [this]
    { applyText(); };
    // The label creates its text editor only when editing starts, so the look is set on each new
    // editor here; that is how the caret gets caretColour.
    hexLabel.onEditorShow = [this]
    {
        if (auto* editor = hexLabel.getCurrentTextEditor())
            editor->setLookAndFeel (&textEditorLook);
    };
    addAndMakeVisible (hexLabel);
}

CustomThemeMenu::ColourEditor::~ColourEditor()
{
    // textEditorLook is declared after hexLabel and is destroyed before it. The editor is hidden
    // with its text discarded, which applies nothing, and the look is detached before that
    // happens.
    hexLabel.hideEditor (true);
    hexLabel.setLookAndFeel (nullptr);
}

void CustomThemeMenu::ColourEditor::applyText()
{
    // Every '#' is removed and letters are upper-cased. "#a1b2c3" becomes "A1B2C3" and is
    // accepted; "12345" or "GG0000" fails and the last valid text comes back.
    const auto digits = hexLabel.getText().removeCharacters ("#").toUpperCase();

    if (digits.length() == rgbDigits && digits.containsOnly ("0123456789ABCDEF"))
    {
        // The "ff" prefix makes the parsed ARGB colour fully opaque.
        colour = juce::Colour::fromString ("ff" + digits);
        lastValidText = "#" + digits;
        // dontSendNotification keeps setText from firing onTextChange and re-entering applyText.
        hexLabel.setText (lastValidText, juce::dontSendNotification);

        if (onChange)
            onChange();
    }
    else
    {
        hexLabel.setText (lastValidText, juce::dontSendNotification);
    }

    repaint();
}

void CustomThemeMenu::ColourEditor::setLabelValue (const juce::String& argbHex)
{
    // The colour too: an edit of another row saves all four, this one included.
    colour = juce::Colour::fromString (argbHex);
    // The first two digits, the alpha, are left out of the shown text: "FF102030" shows as
    // "#102030", while the colour keeps its alpha.
    lastValidText = "#" + argbHex.substring (2).toUpperCase();
    hexLabel.setText (lastValidText, juce::dontSendNotification);
    repaint();
}

void CustomThemeMenu::ColourEditor::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();

    // The name and the swatch's ring use the theme's text colour; only the swatch's fill uses the
    // colour being edited.
    g.setColour (colourSet.text);
    g.setFont (font.withHeight (h / fontDivisor));
    g.drawText (name, nameArea, juce::Justification::centredLeft, true);

    g.drawEllipse (swatchArea, h / swatchOutlineDivisor);
    g.setColour (colour);
    g.fillEllipse (swatchArea);
}

void CustomThemeMenu::ColourEditor::followColours()
{
    hexLabel.setColour (juce::Label::textColourId, colourSet.text);
    hexLabel.setColour (juce::Label::textWhenEditingColourId, colourSet.text);
    // A transparent outline hides the frame around the field while it is being edited.
    hexLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    hexLabel.setColour (juce::TextEditor::highlightColourId, colourSet.accent);
    textEditorLook.caretColour = colourSet.text;
    repaint();
}

void CustomThemeMenu::ColourEditor::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Example: w = 200 and h = 30 give s = 30, gap = 15, rest = 155, a name about 73.8 wide, a
    // field about 81.2 wide and the swatch at x = 170.
    const auto s = juce::jmin (w, h);
    const auto gap = juce::jmin (w - s, s / 2.0f);
    const auto rest = juce::jmax (0.0f, w - s - gap);
    const auto nameWidth = rest / nameShareDivisor;

    nameArea = { 0.0f, 0.0f, nameWidth, h };
    hexLabel.setBounds (juce::Rectangle<float> (nameWidth, 0.0f, rest - nameWidth, h).toNearestInt());
    hexLabel.setFont (font.withHeight (h / fontDivisor));
    // The square is shrunk by half the ring's thickness (h / 7), so the ring, which is stroked
    // centred on the ellipse's edge, stays inside the s by s square.
    swatchArea = juce::Rectangle<float> (w - s, (h - s) / 2.0f, s, s).reduced (h / (2.0f * swatchOutlineDivisor));
}

//==============================================================================
CustomThemeMenu::CustomThemeMenu (float cornerDivisorToUse, float outlineDivisorToUse, float marginXDivisorToUse, float marginYDivisorToUse,
    PreferencesManager& preferencesToUse, std::function<void()> onCustomColoursChangedToCall, bool showDimmedRow)
    : preferences (preferencesToUse)
    , onCustomColoursChanged (std::move (onCustomColoursChangedToCall))
    , cornerDivisor (cornerDivisorToUse)
    , outlineDivisor (outlineDivisorToUse)
    , marginXDivisor (marginXDivisorToUse)
    , marginYDivisor (marginYDivisorToUse)
    , showDimmed (showDimmedRow)
    , bgColourEditor ("Bg", "#000000", colourSet, editorFont, customColours.background, [this]
          { saveCustomColours(); })
    , textColourEditor ("Text", "#FFFFFF", colourSet, editorFont, customColours.text, [this]
          { saveCustomColours(); })
    , dimmedColourEditor ("Dimmed", "#474747", colourSet, editorFont, customColours.dimmed, [this]
          { saveCustomColours(); })
    , accentColourEditor ("Accent", "#999999", colourSet, editorFont, customColours.accent, [this]
          { saveCustomColours(); })
{
    // Only the shown rows are added as children. The Dimmed row always exists, and setColours
    // recolours it too.
    for (auto* editor : shownEditors())
        addAndMakeVisible (editor);

    // Passing its own colourSet makes the rows pick up the default ColourSet colours at once.
    setColours (colourSet);
}

CustomThemeMenu::~CustomThemeMenu() = default;

std::vector<CustomThemeMenu::ColourEditor*> CustomThemeMenu::shownEditors()
{
    if (showDimmed)
        return { &bgColourEditor, &textColourEditor, &dimmedColourEditor, &accentColourEditor };

    return { &bgColourEditor, &textColourEditor, &accentColourEditor };
}

void CustomThemeMenu::saveCustomColours()
{
    // All four colours are written on each save, Dimmed included even when its row is hidden.
    const std::pair<const char*, juce::Colour> entries[] = {
        { PreferencesManager::customBackgroundKey, customColours.background },
        { PreferencesManager::customTextKey, customColours.text },
        { PreferencesManager::customDimmedKey, customColours.dimmed },
        { PreferencesManager::customAccentKey, customColours.accent },
    };

    for (const auto& [key, value] : entries)
        preferences.setValue (key, juce::String::toHexString ((int) value.getARGB()));

    if (onCustomColoursChanged)
        onCustomColoursChanged();
}

void CustomThemeMenu::setColours (const ColourSet& colours)
{
    colourSet = colours;
    // The panel's fill and outline follow the theme's background and dimmed colours.
    panelColour = colourSet.background;
    outlineColour = colourSet.dimmed;

    for (auto* editor : { &bgColourEditor, &textColourEditor, &dimmedColourEditor, &accentColourEditor })
        editor->followColours();

    repaint();
}

void CustomThemeMenu::resized()
{
    const auto h = (float) getHeight();
    // cornerSize and outlineThickness are set before the base layout runs, and workArea is read
    // only after it.
    cornerSize = h / cornerDivisor;
    outlineThickness = h / outlineDivisor;
    OverlayPanel::resized();

    const auto panel = workArea;
    const auto margin = (int) ((float) panel.getWidth() / marginXDivisor);
    const auto x = panel.getX() + margin;
    const auto width = juce::jmax (0, panel.getWidth() - 2 * margin);
    const auto v = (int) ((float) panel.getHeight() / marginYDivisor);
    const auto editors = shownEditors();
    // Example: a 200-high panel with marginYDivisor 10 gives v = 20 and 160 to share, so four rows
    // of 40 each; with rowSpacingDivisor at 4, each row is 30 tall and moved down by 5. Any
    // remainder from the integer division stays unused at the bottom.
    const auto rowHeight = juce::jmax (0, panel.getHeight() - 2 * v) / (int) editors.size();
    const auto spacing = (int) ((float) rowHeight / rowSpacingDivisor);

    auto y = panel.getY() + v;
    auto remaining = juce::jmax (0, panel.getHeight() - 2 * v);

    for (auto* editor : editors)
    {
        // remaining caps the last rows, and jmin (row, spacing) keeps every height from going
        // negative.
        const auto row = juce::jmin (remaining, rowHeight);
        editor->setBounds (x, y + spacing / 2, width, row - juce::jmin (row, spacing));
        y += row;
        remaining -= row;
    }
}

}
