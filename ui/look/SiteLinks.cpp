#include "ui/look/SiteLinks.h"

namespace
{
constexpr const char* productPath = "/plugins/ovelin";
constexpr const char* manualPath = "/plugins/ovelin/manual";

juce::String httpsBase()
{
    return "https://" + SiteLinks::domain();
}
} // namespace

namespace SiteLinks
{
juce::String domain()
{
    // The setting may be given with or without a scheme; only its host is used.
    return juce::URL (OVELIN_SITE_URL).getDomain();
}

juce::URL homePage() { return juce::URL (httpsBase() + "/"); }
juce::URL downloadPage() { return juce::URL (httpsBase() + productPath); }
juce::URL manualPage() { return juce::URL (httpsBase() + manualPath); }

void openDownloadPage() { downloadPage().launchInDefaultBrowser(); }
void openManual() { manualPage().launchInDefaultBrowser(); }
} // namespace SiteLinks
