#pragma once

/** The main view shown in the editor. */
enum class ViewMode : int
{
    Spectrum = 0,
    Oscilloscope = 1,
    Waterfall = 2
};

/** 1 and 2 name the oscilloscope and the waterfall; any other value is the spectrum view. */
constexpr ViewMode viewModeFromInt (int value) noexcept
{
    return value == 1 ? ViewMode::Oscilloscope : (value == 2 ? ViewMode::Waterfall : ViewMode::Spectrum);
}
