#pragma once
#include <string_view>

namespace kurno {

// The environment variables the programs read on this platform, with their
// defaults here, as lines of the usage text ("  NAME   meaning\n").
std::string_view TextoVariaveisAmbiente();

}  // namespace kurno
