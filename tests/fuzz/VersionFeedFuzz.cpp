// The body of the version feed as the update checker's worker reads it.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ovelin::fuzz::initialiseProcess();
    const ovelin::fuzz::InputCpuBudget budget;

    if (size > (size_t) UpdateChecker::maxFeedBytes)
        return 0; // the worker never reads more

    const auto version = versionFromFeed (ovelin::fuzz::bytesOf (data, size));

    if (isDottedVersion (version))
        ovelin::fuzz::require (compareVersions (version, version) == 0, "a version equals itself");

    return 0;
}
