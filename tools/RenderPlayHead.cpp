/*
 * Derives the whole transport position an offline render reports from one sample counter, the
 * sample rate and a fixed tempo in 4/4. The renderer moves the counter and the playing flag, and
 * every getPosition call computes seconds, quarter notes and bars afresh from them.
 */
#include "RenderPlayHead.h"

#include <cmath>

RenderPlayHead::RenderPlayHead (double rate, double tempo)
    : sampleRate (rate)
    , tempoBpm (tempo)
{
}

void RenderPlayHead::setTimeInSamples (juce::int64 newTimeInSamples)
{
    timeInSamples = newTimeInSamples;
}

void RenderPlayHead::setPlaying (bool shouldPlay)
{
    playing = shouldPlay;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    static constexpr double secondsPerMinute = 60.0;

    // Example: at 48000 Hz and 120 bpm, sample 96000 gives 2 s, 4 quarter notes, bar count 1 and a
    // last bar start of 4.
    const auto seconds = (double) timeInSamples / sampleRate;
    const auto quarterNotes = seconds * tempoBpm / secondsPerMinute;
    const auto bars = (juce::int64) std::floor (quarterNotes / beatsPerBar);

    PositionInfo info;
    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds (seconds);
    info.setBpm (tempoBpm);
    info.setTimeSignature (TimeSignature { beatsPerBar, 4 });
    info.setPpqPosition (quarterNotes);
    info.setBarCount (bars);
    info.setPpqPositionOfLastBarStart ((double) (bars * beatsPerBar));
    info.setEditOriginTime (0.0);
    info.setIsPlaying (playing);
    return info;
}
