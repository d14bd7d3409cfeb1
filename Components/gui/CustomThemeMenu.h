#pragma once

#include "Fonts.h"
#include "OverlayPanel.h"
#include "PreferencesManager.h"

namespace CV
{

/** The pop-over that edits the four colours of the custom theme, one row per colour with
    its name, a hexadecimal field and a swatch. Every accepted edit goes to the settings store. */
class CustomThemeMenu : public OverlayPanel
{
public:
    /** Four colours by role. */
    struct ColourSet
    {
        juce::Colour background { 0xff000000 }, text { 0xffffffff }, dimmed { 0xff474747 }, accent { 0xff999999 };
    };

    /** One row: the colour's name, its "#RRGGBB" field (editing starts on a single click)
        and a swatch. A text that is not six hexadecimal digits is put back as it was. */
    class ColourEditor : public juce::Component
    {
    public:
        /** Gives the text field's caret the menu's text colour. */
        class TextEditorLookAndFeel : public EmbeddedFontLook
        {
        public:
            juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

            juce::Colour caretColour { 0xff000000 };
        };

        ColourEditor (const juce::String& name, const juce::String& initialText, ColourSet& colourSet,
            juce::Font& font, juce::Colour& colour, std::function<void()> onChange);
        ~ColourEditor() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Shows and takes a colour given as eight hexadecimal digits AARRGGBB. */
        void setLabelValue (const juce::String& argbHex);

        /** The text field and its caret take the menu's colours. */
        void followColours();

        juce::String name;
        juce::Label hexLabel;
        ColourSet& colourSet;
        juce::Font& font;
        juce::String lastValidText;
        juce::Colour& colour;
        std::function<void()> onChange;
        float fontDivisor = 1.2f;
        juce::Rectangle<float> nameArea, swatchArea;
        TextEditorLookAndFeel textEditorLook;

    private:
        void applyText();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourEditor)
    };

    CustomThemeMenu (float cornerDivisor, float outlineDivisor, float marginXDivisor, float marginYDivisor,
        PreferencesManager& preferences, std::function<void()> onCustomColoursChanged, bool showDimmed);
    ~CustomThemeMenu() override;

    void resized() override;

    /** The colours the menu is drawn in: its panel, outline, texts and the text fields' highlight. */
    void setColours (const ColourSet& colours);

    /** Writes the four custom colours to the settings store, then tells the owner. */
    void saveCustomColours();

    PreferencesManager& preferences;
    std::function<void()> onCustomColoursChanged;
    float cornerDivisor, outlineDivisor;
    float marginXDivisor, marginYDivisor;
    float rowSpacingDivisor = 1.0f;
    bool showDimmed;
    ColourSet customColours;
    juce::Font editorFont = getFontDaysOne (defaultFontHeight);
    ColourEditor bgColourEditor, textColourEditor, dimmedColourEditor, accentColourEditor;

    static constexpr float defaultFontHeight = 15.0f; // until the rows size it

private:
    std::vector<ColourEditor*> shownEditors();

    /** The rows keep a reference to it and read it only once the menu is made. */
    ColourSet colourSet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomThemeMenu)
};

}
