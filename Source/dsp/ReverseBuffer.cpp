#include "ReverseBuffer.h"
#include "FloatingPointGuard.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

namespace
{
// The buffer holds at least this long a stretch of input, like the main lines.
constexpr float capacitySeconds = 4.0f;
// Segment fades: at least 1 ms against clicks, at most 30 ms so short segments keep their body.
constexpr float maxFadeMs = 30.0f;
constexpr float minFadeMs = 1.0f;
}

void ReverseBuffer::prepare (float sampleRate)
{
    const auto samplesPerMs = sampleRate / 1000.0f;
    size = juce::nextPowerOfTwo ((int) (capacitySeconds * sampleRate));
    mask = size - 1;
    data.assign ((size_t) size, 0.0f);
    readPosition = writePosition = segmentCounter = 0;
    maxFade = maxFadeMs * samplesPerMs;
    minFade = minFadeMs * samplesPerMs;
}

void ReverseBuffer::flush() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
}
