/*
 * A fixed table of setting ids, each with a name and the type it must have. FindKnownSetting
 * searches the table by id.
 */
#include "drivers/nvapi/known_settings.h"

#include <algorithm>
#include <iterator>

namespace nvapi::driver {
namespace {

constexpr KnownSetting kKnownSettings[] = {
    {0x10F9DC80, "SHIM_MCCOMPAT_ID", NVDRS_DWORD_TYPE},
    {0x10F9DC81, "SHIM_RENDERING_MODE_ID", NVDRS_DWORD_TYPE},
    {0x10F9DC84, "SHIM_RENDERING_OPTIONS_ID", NVDRS_DWORD_TYPE},
    {0x005A375C, "VSYNCTEARCONTROL_ID", NVDRS_DWORD_TYPE},
    {0x00A879CF, "VSYNCMODE_ID", NVDRS_DWORD_TYPE},
    {0x101AE763, "VSYNCSMOOTHAFR_ID", NVDRS_DWORD_TYPE},
    {0x107EFC5B, "AA_MODE_SELECTOR_ID", NVDRS_DWORD_TYPE},
    {0x20C1221E, "OGL_THREAD_CONTROL_ID", NVDRS_DWORD_TYPE},
    {0x20FDD1F9, "OGL_TRIPLE_BUFFER_ID", NVDRS_DWORD_TYPE},
};

}  // namespace

// The table is small and unsorted, so a linear scan is used. The returned pointer points into the
// static table and stays valid for the whole program.
const KnownSetting* FindKnownSetting(NvU32 id) {
  auto it = std::find_if(std::begin(kKnownSettings), std::end(kKnownSettings),
                         [id](const KnownSetting& s) { return s.id == id; });
  return it == std::end(kKnownSettings) ? nullptr : it;
}

}  // namespace nvapi::driver
