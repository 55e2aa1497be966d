#pragma once

// A keyboard whose held keys and modifiers the test sets (KeyState::Source).
#include "platform/KeyState.h"

#include <set>

namespace ovelin::test
{
class FakeKeyboard final : public KeyState::Source
{
public:
    bool isKeyDown (int keyCode) const override { return held.count (keyCode) > 0; }
    juce::ModifierKeys getModifiers() const override { return modifiers; }

    std::set<int> held;
    juce::ModifierKeys modifiers;
};
} // namespace ovelin::test
