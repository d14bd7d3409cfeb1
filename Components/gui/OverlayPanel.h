#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CV
{

/** The base of every pop-over: dims the whole window and shows a centred rounded panel; a
    click outside the panel closes it. Created hidden; whoever opens it makes it visible and
    lets it take clicks again. */
class OverlayPanel : public juce::Component
{
public:
    OverlayPanel (float widthDivisor = 3.2f, float heightDivisor = 4.5f);
    ~OverlayPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the overlay and lets it and its children take clicks. */
    void open();

    juce::Rectangle<int> workArea;
    juce::Rectangle<int> panelArea;
    juce::Colour panelColour { juce::Colours::white };
    juce::Colour outlineColour { juce::Colours::black };
    float cornerSize = 0.0f;
    float outlineThickness = 0.0f;
    float widthDivisor;
    float heightDivisor;

    /** What lies over the window around the panel: dark grey at alpha 191. */
    static constexpr juce::uint32 veilColour = 0xbf292929;
};

}
