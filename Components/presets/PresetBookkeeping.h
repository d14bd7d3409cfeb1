#pragma once

#include <juce_core/juce_core.h>

namespace CV
{
/** The built-in first entry of every preset list: every parameter at its default. */
inline constexpr const char* initPresetName = "-init-";
inline constexpr int initPresetNumber = 1;

/** The preset a set of bookkeeping says is loaded: its name (with a trailing "*" while the
    values differ from it), its file's full path (empty for "-init-" and unsaved presets) and
    its number in the preset list (1 is "-init-"). */
struct LoadedPreset
{
    juce::String name { initPresetName };
    juce::String path;
    int number = initPresetNumber;
};

/** Where a preset library keeps what it has loaded. The owner may share it with other threads:
    each call reads or writes the three fields together, so a name is never seen with another
    preset's path. */
class PresetBookkeeping
{
public:
    virtual ~PresetBookkeeping() = default;

    virtual LoadedPreset getLoadedPreset() const = 0;
    virtual void setLoadedPreset (const LoadedPreset& preset) = 0;
};
}
