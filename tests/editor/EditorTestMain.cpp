#include "ConsoleX11.h"
#include "PictureTest.h"

#include <gtest/gtest.h>

// Pictures need the framework's graphics but no display: the GUI initialiser sets up the
// message manager and fonts, and the tripwire stands in as the default look-and-feel.
// The desktop tests' window needs X set up as a GUI app has it; without a display this does nothing.
int main (int argc, char** argv)
{
    ConsoleX11::prepare();
    juce::ScopedJuceInitialiser_GUI framework;
    PictureTest::SystemFontTripwire tripwire;
    juce::LookAndFeel::setDefaultLookAndFeel (&tripwire);

    testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
