#pragma once

// The footer bar's icons: SVG documents drawn entirely in black, which the controls
// recolour to their content colour when they paint.
namespace FooterBarIcons
{
extern const char* const bars;
extern const char* const sine;
extern const char* const threeLines;
extern const char* const midSide;
extern const char* const leftRight;
extern const char* const transient;
extern const char* const monoSum;
extern const char* const speaker;
extern const char* const mutedSpeaker;
extern const char* const asterisk;
extern const char* const padlock;
extern const char* const downloadTray;
extern const char* const folder;
extern const char* const crosshair;
extern const char* const dot;

/** The view pill's icon for a view mode (sine for 1, three lines for 2, bars otherwise). */
const char* forViewMode (int mode);
/** The channel pill's icon for a channel mode (M/S for any value other than 1, 2, 3). */
const char* forChannelMode (int mode);
} // namespace FooterBarIcons
