#pragma once

namespace CV
{
/** The range of hearing that frequency controls span, in Hz. */
inline constexpr float lowestAudibleHz = 20.0f;
inline constexpr float highestAudibleHz = 20000.0f;
}
