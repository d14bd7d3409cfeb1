#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The last transport state the host reported, with the defaults used until it reports one. */
struct TransportInfo
{
    static constexpr double defaultBpm = 120.0;

    double bpm = defaultBpm;
    juce::int64 timeInSamples = 0;
    bool isPlaying = false;

    /** Back to the defaults, then every field the host supplies. A tempo that is not a positive
        finite number counts as not supplied. Audio thread, no allocation. */
    void update (const juce::AudioPlayHead::PositionInfo& position) noexcept
    {
        *this = TransportInfo();

        if (const auto hostBpm = position.getBpm(); hostBpm.hasValue() && std::isfinite (*hostBpm) && *hostBpm > 0.0)
            bpm = *hostBpm;

        if (const auto samples = position.getTimeInSamples(); samples.hasValue())
            timeInSamples = *samples;

        isPlaying = position.getIsPlaying();
    }
};
