#pragma once

/*  The settings store: the user's preferences in one per-user file that both
    deliverables and every plug-in instance share.

    The store is split by concern; this header gathers the parts for the callers:
    - SettingsFile.h: the file itself (reading, refusing, writing it whole);
    - SettingsAccess.h: the process-wide lock, one access to the parsed file, typed values;
    - SettingsKeys.h: the names of the keys;
    - the typed accessors, grouped by what they serve: SettingsAnalyser.h (views, trace
      colours, the spectrum block), SettingsMeters.h (side panels), SettingsShortcuts.h
      (keyboard shortcuts), SettingsWindow.h (theme, scale, size, split) and
      SettingsServices.h (analytics, update check). */

#include "engine/SettingsAccess.h"
#include "engine/SettingsAnalyser.h"
#include "engine/SettingsFile.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsMeters.h"
#include "engine/SettingsServices.h"
#include "engine/SettingsShortcuts.h"
#include "engine/SettingsWindow.h"
