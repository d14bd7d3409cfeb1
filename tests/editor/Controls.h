#pragma once

#include "gui/ComponentSearch.h"
#include "gui/PresetSelector.h"
#include "gui/SimpleLooks.h"

#include <stdexcept>

/** The control of this type under root with this component ID or title (a control bound to a
    parameter carries the parameter's name); a test asking for one that is not there fails. */
template <typename Type = juce::Component>
Type& controlIn (juce::Component& root, const juce::String& idOrTitle)
{
    if (auto* found = CV::findComponent<Type> (root, idOrTitle))
        return *found;

    throw std::runtime_error (("no control \"" + idOrTitle + "\"").toStdString());
}

/** The label under root that shows this text. */
inline juce::Label& labelIn (juce::Component& root, const juce::String& text)
{
    if (auto* found = CV::findComponentWhere<juce::Label> (root, [&] (juce::Label& label)
            { return label.getText() == text; }))
        return *found;

    throw std::runtime_error (("no label \"" + text + "\"").toStdString());
}

/** The preset browser of side "A" or "B" under root. */
inline CV::PresetSelector& browserIn (juce::Component& root, const juce::String& side)
{
    return controlIn<CV::PresetSelector> (root, "Presets " + side);
}

/** The look a settings box is drawn with. */
inline CV::SimpleDropdownLook& dropdownLookOf (juce::Component& box) { return dynamic_cast<CV::SimpleDropdownLook&> (box.getLookAndFeel()); }
