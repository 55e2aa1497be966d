// JUCE's Xlib entry points are public only with this switch, set before the module header is
// read (the test support library is built without a precompiled header).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "support/JuceFocusQueryHook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace ovelin::test
{
namespace
{
// The one live hook's state: JUCE's entry points are one per process.
std::function<void (unsigned long)> afterAnswer;
bool ran = false;
juce::X11Symbols::XGetInputFocus juceGetInputFocus = nullptr;

void getInputFocusThenRun (::Display* display, ::Window* focused, int* revertTo)
{
    juceGetInputFocus (display, focused, revertTo);
    if (! ran && afterAnswer)
    {
        ran = true;
        afterAnswer ((unsigned long) *focused);
    }
}
} // namespace

JuceFocusQueryHook::JuceFocusQueryHook (std::function<void (unsigned long)> function)
{
    jassert (juceGetInputFocus == nullptr);
    afterAnswer = std::move (function);
    ran = false;
    juceGetInputFocus = std::exchange (juce::X11Symbols::getInstance()->xGetInputFocus, getInputFocusThenRun);
}

JuceFocusQueryHook::~JuceFocusQueryHook()
{
    juce::X11Symbols::getInstance()->xGetInputFocus = std::exchange (juceGetInputFocus, nullptr);
    afterAnswer = nullptr;
}

bool JuceFocusQueryHook::hasRun() const noexcept { return ran; }
} // namespace ovelin::test
