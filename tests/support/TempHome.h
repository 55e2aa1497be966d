#pragma once

#include <string>

namespace ovelin::test
{
/** The temporary HOME this test process runs with (created before any test starts). */
const std::string& tempHome();

/** Points HOME (and the XDG folders) at a fresh temporary folder; called once by the test main. */
void installTempHome();

/** Removes the temporary HOME again; called once when the tests have ended. */
void removeTempHome();
} // namespace ovelin::test
