#pragma once

#include "Fonts.h"

namespace CV
{

/** The maker's logo with its three links: the artwork opens the web site, and a row below
    it holds the "Update" and "Bug Report" links with a separator between them. The owner
    sets the two colours and the links' addresses. */
class CVLogo : public juce::Component
{
public:
    CVLogo();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The wave and the text links take the first colour, the rest of the artwork the second. */
    void setColours (juce::Colour first, juce::Colour second);
    juce::Colour getFirstColour() const noexcept { return firstColour; }

    juce::HyperlinkButton websiteLink, updateLink, bugReportLink;

private:
    juce::Colour firstColour { juce::Colours::black }, secondColour { juce::Colours::grey };
    juce::Path fullLogo, waveOnly;
    juce::Rectangle<float> artworkArea, separator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CVLogo)
};

}
