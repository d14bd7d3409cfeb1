// The reusable CV library is compiled as this one unit.
#include "parameters/ParamTypes.cpp"
#include "presets/PresetFile.cpp"
#include "presets/PresetLibrary.cpp"
