#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CV
{

/** The first component of the given type under root (root itself included), depth first in
    child order, that satisfies the test; nullptr when none does. Lets tools and tests reach a
    control through what the framework shows of it, whatever panel holds it. */
template <typename Type, typename Test>
Type* findComponentWhere (juce::Component& root, Test&& test)
{
    if (auto* candidate = dynamic_cast<Type*> (&root); candidate != nullptr && test (*candidate))
        return candidate;

    for (auto* child : root.getChildren())
        if (auto* found = findComponentWhere<Type> (*child, test))
            return found;

    return nullptr;
}

/** The first component of the given type under root with this component ID or, failing that,
    this title (controls bound to a parameter carry its name as their title). */
template <typename Type = juce::Component>
Type* findComponent (juce::Component& root, const juce::String& idOrTitle)
{
    if (auto* byID = findComponentWhere<Type> (root, [&] (Type& c)
            { return c.getComponentID() == idOrTitle; }))
        return byID;

    return findComponentWhere<Type> (root, [&] (Type& c)
        { return c.getTitle() == idOrTitle; });
}

/** Every component of the given type under root (root itself included), depth first in child order. */
template <typename Type>
std::vector<Type*> findAllComponents (juce::Component& root)
{
    std::vector<Type*> found;

    if (auto* candidate = dynamic_cast<Type*> (&root))
        found.push_back (candidate);

    for (auto* child : root.getChildren())
        for (auto* below : findAllComponents<Type> (*child))
            found.push_back (below);

    return found;
}

} // namespace CV
