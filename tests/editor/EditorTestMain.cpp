#include "PictureTest.h"

#include <gtest/gtest.h>

// Pictures need the framework's graphics but no display: the GUI initialiser sets up the
// message manager and fonts, and the tripwire stands in as the default look-and-feel.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    PictureTest::SystemFontTripwire tripwire;
    juce::LookAndFeel::setDefaultLookAndFeel (&tripwire);

    testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
