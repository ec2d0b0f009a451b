/*
 * Fills the array with the twelve sky box names, one per slot of kCount.
 */
#include "modelobjects/sky_names.h"

SkyNames::SkyNames()
    : names{"SkyNoWater1", "ThickCloudsWater", "SkyGrass",         "Lake",
            "Underground", "FullMoon",         "CloudyLightRays",  "SkySand",
            "DarkStormy",  "SunSet",           "TropicalSunnyDay", "Wonder"} {}
