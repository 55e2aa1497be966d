/*
 * Holds the footer bar's icons as SVG documents, each built at compile time by joining adjacent
 * string literals, plus two lookups that turn a mode number into one of them. OVELIN_SVG wraps a
 * body in an svg element with the given viewBox, and OVELIN_STROKE adds the shared black,
 * unfilled, round-capped stroke, so each icon differs only in its stroke width and shapes. The
 * helper macros are undefined once the icons are defined.
 */
#include "ui/look/FooterBarIcons.h"

// Expands to one string literal, so viewBox and body must themselves be literals: OVELIN_SVG ("0 0
// 12 12", "<path/>") becomes a single svg document with that viewBox.
#define OVELIN_SVG(viewBox, body) \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" viewBox "\">" body "</svg>"
// Attribute text that starts with a space and follows an element name such as "<path"; width must
// be a literal like "1.4", not a number.
#define OVELIN_STROKE(width) \
    " fill=\"none\" stroke=\"#000000\" stroke-width=\"" width "\" stroke-linecap=\"round\""

namespace FooterBarIcons
{
// Each icon is a namespace-scope pointer to a string literal, so the text lasts for the whole
// program and nothing needs to free it.
const char* const bars = OVELIN_SVG ("0 0 12 12",
    "<path" OVELIN_STROKE ("1.4") " d=\"M2,10 L2,6 M4.5,10 L4.5,3 M7,10 L7,5 M9.5,10 L9.5,8\"/>");

const char* const sine = OVELIN_SVG ("0 0 12 12",
    "<path" OVELIN_STROKE ("1.4") " d=\"M1,6 C2.5,1 4.5,1 6,6 C7.5,11 9.5,11 11,6\"/>");

const char* const threeLines = OVELIN_SVG ("0 0 12 12",
    "<path" OVELIN_STROKE ("1.4") " d=\"M2,3 L10,3 M2,6 L10,6 M2,9 L10,9\"/>");

const char* const midSide = OVELIN_SVG ("0 0 12 12",
    "<circle fill=\"#000000\" cx=\"6\" cy=\"6\" r=\"2\"/>"
    "<path" OVELIN_STROKE ("1.2") " d=\"M2.5,2.5 A5,5 0 0 0 2.5,9.5 M9.5,2.5 A5,5 0 0 1 9.5,9.5\"/>");

// The viewBox is 14 wide because the two radius-4 circles, centred at x 5 and x 9, span x 1 to 13.
const char* const leftRight = OVELIN_SVG ("0 0 14 12",
    "<circle" OVELIN_STROKE ("1.3") " cx=\"5\" cy=\"6\" r=\"4\"/>"
    "<circle" OVELIN_STROKE ("1.3") " cx=\"9\" cy=\"6\" r=\"4\"/>");

const char* const transient = OVELIN_SVG ("0 0 12 12",
    "<polyline" OVELIN_STROKE ("1.2") " stroke-linejoin=\"round\" points=\"1,9 3.5,7 5,9 6,2 7,9 8.5,7 11,9\"/>");

const char* const monoSum = OVELIN_SVG ("0 0 12 12",
    "<circle fill=\"#000000\" cx=\"6\" cy=\"6\" r=\"3\"/>");

// The filled body shared by both speaker icons; the two differ only in the stroked marks after it.
#define OVELIN_SPEAKER_BODY "<path fill=\"#000000\" d=\"M3,4.5 L4.5,4.5 L6.5,2.5 L6.5,9.5 L4.5,7.5 L3,7.5 Z\"/>"

const char* const speaker = OVELIN_SVG ("0 0 12 12",
    OVELIN_SPEAKER_BODY
    "<path" OVELIN_STROKE ("1.0") " d=\"M7.5,4.5 Q8.7,6 7.5,7.5 M8.7,3.2 Q10.5,6 8.7,8.8\"/>");

const char* const mutedSpeaker = OVELIN_SVG ("0 0 12 12",
    OVELIN_SPEAKER_BODY
    "<path" OVELIN_STROKE ("1.2") " d=\"M7.8,3.6 L11,8.4 M11,3.6 L7.8,8.4\"/>");

const char* const asterisk = OVELIN_SVG ("0 0 12 12",
    "<path" OVELIN_STROKE ("1.2") " d=\"M6,0.5 L6,11.5 M0.5,6 L11.5,6 M2,2 L10,10 M10,2 L2,10\"/>");

const char* const padlock = OVELIN_SVG ("0 0 10 12",
    "<path" OVELIN_STROKE ("1.2") " d=\"M2.5,5 L2.5,3.5 A2.5,2.5 0 0 1 7.5,3.5 L7.5,5\"/>"
    "<rect fill=\"#000000\" x=\"1\" y=\"5\" width=\"8\" height=\"6\" rx=\"1\"/>");

const char* const downloadTray = OVELIN_SVG ("0 0 12 12",
    "<path" OVELIN_STROKE ("1.3") " stroke-linejoin=\"round\""
    " d=\"M6,1 L6,7.5 M3.5,5.5 L6,8 L8.5,5.5 M1.5,8 L1.5,10.5 L10.5,10.5 L10.5,8\"/>");

const char* const folder = OVELIN_SVG ("0 0 12 12",
    "<path fill=\"#000000\" d=\"M1,2 L5,2 L6.5,3.5 L11,3.5 L11,4.5 L2.5,4.5 L1,10 Z\"/>"
    "<path fill=\"#000000\" d=\"M2.5,4.5 L11.5,4.5 L10,10 L1,10 Z\"/>");

const char* const crosshair = OVELIN_SVG ("0 0 12 12",
    "<circle" OVELIN_STROKE ("1.2") " cx=\"6\" cy=\"6\" r=\"4.5\"/>"
    "<circle" OVELIN_STROKE ("1.2") " cx=\"6\" cy=\"6\" r=\"1.8\"/>"
    "<path" OVELIN_STROKE ("1.2") " d=\"M6,0 L6,2.5 M6,9.5 L6,12 M0,6 L2.5,6 M9.5,6 L12,6\"/>");

const char* const dot = OVELIN_SVG ("0 0 10 10",
    "<circle fill=\"#000000\" cx=\"5\" cy=\"5\" r=\"4\"/>");

// Any value other than 1 or 2, including 0 and negatives, falls through to bars, so the result is
// never null.
const char* forViewMode (int mode)
{
    return mode == 1 ? sine : (mode == 2 ? threeLines : bars);
}

const char* forChannelMode (int mode)
{
    // Here the fallback is midSide, which also covers 0: both 5 and -1 return midSide.
    switch (mode)
    {
        case 1: return leftRight;
        case 2: return transient;
        case 3: return monoSum;
        default: return midSide;
    }
}
} // namespace FooterBarIcons

#undef OVELIN_SPEAKER_BODY
#undef OVELIN_STROKE
#undef OVELIN_SVG
