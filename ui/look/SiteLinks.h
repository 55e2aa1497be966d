#pragma once

#include <juce_core/juce_core.h>

// Addresses on the maker's web site. All of them are built from the one compile-time
// site setting and forced to HTTPS; nothing received at run time (such as the
// version feed) ever becomes part of an address the program opens.
namespace SiteLinks
{
/** The site's domain name, for display ("kestrune.com"). */
juce::String domain();
/** The site's home page over HTTPS. */
juce::URL homePage();
/** The product's download page. */
juce::URL downloadPage();
/** The product's documentation page. */
juce::URL manualPage();

/** Opens the download page in the default browser (message thread); starts no version check. */
void openDownloadPage();
/** Opens the documentation page in the default browser (message thread). */
void openManual();
} // namespace SiteLinks
