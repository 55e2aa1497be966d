// Main of every benchmark: a temporary HOME of its own (as the tests have), so that no
// benchmark reads or writes the user's settings, plan file or presets, nor leaves a file in
// the shared temporary folder; today's update check counts as made, so none reaches the network.
#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "support/TempHome.h"

#include <benchmark/benchmark.h>

int main (int argc, char** argv)
{
    ovelin::test::installTempHome();
    saveSettingText (SettingsKeys::lastUpdateCheckDate, todayDateString());

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    ovelin::test::removeTempHome();
    return 0;
}
