#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

/** A one-line progress bar on stderr, redrawn only when what it shows changes. */
class TerminalProgressBar
{
public:
    /** Clears the bar's line, so that the next message starts on a clean line; the next
        update() draws the bar again. */
    void finish()
    {
        if (lastPercent >= 0)
            std::cerr << "\r\033[K" << std::flush;

        lastPercent = -1;
    }

    /** `fraction` is 0..1; `note` follows the percentage (a count of files, say). */
    void update (double fraction, const juce::String& note = {})
    {
        static constexpr int width = 40;
        const auto percent = juce::roundToInt (fraction * 100.0);

        if (percent == lastPercent && note == lastNote)
            return;

        lastPercent = percent;
        lastNote = note;
        const auto filled = percent * width / 100;
        std::cerr << "\r[" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (".", width - filled) << "] "
                  << percent << "%" << note << std::flush;
    }

private:
    int lastPercent = -1;
    juce::String lastNote;
};
