#pragma once

#include "Fonts.h"
#include "ParameterSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace CV
{

/** A knob: a rotary slider filling the component, drawn as a disc with a track, a value arc,
    a pointer and a caption below, and attached to one parameter of a tree. */
class ArcSlider : public juce::Component
{
public:
    /** Draws the knob. Keeps its own colours and proportions; the owner writes them. */
    class SliderLook : public EmbeddedFontLook
    {
    public:
        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

        /** Index into colours. */
        enum ColourRole
        {
            textColour = 0, // not read by the drawing: owners keep the theme's text here
            valueColour,
            bodyColour,
            idleValueColour
        };

        /** The knob in a theme: the body, track and caption in its text colour, the value arc
            in its accent. */
        void setThemeColours (juce::Colour text, juce::Colour accent) { colours = { text, accent, text, text }; }

        juce::Font font = getFontDaysOne (defaultCaptionHeight);
        float textOffsetDivisor = noTextOffset;
        float sizeDivisor = 1.8f;
        bool textOffsetPositive = true;
        std::array<juce::Colour, 4> colours { juce::Colour (0xff0f0b0c), juce::Colour (0xffbd3b3b), juce::Colour (0xff0f0b0c), juce::Colour (0xffbfbfbf) };
        bool useValueColour = true;
        bool arcFromTop = false;
        std::function<void (juce::String&)> labelFunction = [] (juce::String& text)
        { text.clear(); };

        /** The value of textOffsetDivisor that leaves the caption where the others are. */
        static constexpr float noTextOffset = -1.0f;

        /** The framework's default font height, until the owner sets a font. */
        static constexpr float defaultCaptionHeight = 14.0f;
    };

    ArcSlider();
    ~ArcSlider() override;

    /** Attaches the knob to a parameter, whose ID becomes its component ID; labelFunction fills
        the caption at every paint.
        A double-click returns the knob to the parameter's default. */
    void init (const juce::String& parameterID, juce::AudioProcessorValueTreeState* tree,
        std::function<void (juce::String&)> labelFunction, bool arcFromTop);

    void resized() override;

    /** True while the mouse is over the knob or drags it: captions then show the value. */
    bool isHoveredOrDragged() const noexcept { return hovered || dragged; }

    void mouseEnter (const juce::MouseEvent&) override { setHovered (true); }
    void mouseExit (const juce::MouseEvent&) override { setHovered (false); }
    void mouseDown (const juce::MouseEvent&) override { setDragged (true); }
    void mouseUp (const juce::MouseEvent&) override { setDragged (false); }

    SliderLook look;
    ParameterSlider slider;

private:
    void setHovered (bool isHovered);
    void setDragged (bool isDragged);

    bool hovered = false, dragged = false;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArcSlider)
};

}
